// Windows only: why a window engine-sim needs was refused, as its messages
// say it.
#pragma once

#include <string>

#include "win32_api.h"

namespace engine_sim {

// For error, GetLastError() read at once after a creation refused, with
// SetLastError(0) made just before it: "(error N)", or for 0 that the
// system gave no reason, and the likely one. Wine refuses every window of a
// process, without an error, once it found no desktop to put them on: the
// first program in a new prefix starts Wine's desktop process and waits 10 s
// for it, and under load its first start takes longer.
std::string WindowRefusal(DWORD error);

}  // namespace engine_sim
