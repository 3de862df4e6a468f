// The simulator link in FSUIPC mode, as the panel uses it.
#pragma once

#include "runtime/engine_readings.h"

namespace panel {

// Asks the link to open (FSUIPC mode only). Whether it opened is not reported.
void OpenSimLink();

// This frame's readings from the link; all zeros while the link is not open
// or an exchange fails.
EngineReadings FetchReadingsSim();

}  // namespace panel
