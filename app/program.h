// The program body, run inside the error report.
#pragma once

namespace panel {

void ProgramBody();

}  // namespace panel
