// The limits the native panel shows: those the simulator link reports for
// its aircraft (engine-sim passes on X-Plane's), beaten limit by limit by
// the aircraft profile of the folder beside the settings file that matches
// the aircraft's title; both asked at most once a second, in an exchange
// apart from the frame's; and the readouts' warnings over time.
#pragma once

#include "render/limits_shown.h"
#include "runtime/engine_readings.h"

namespace panel {

// Reads the profiles of the folder beside the settings file (after
// ReadSettings); their bad lines are shown in one message box ("Aircraft
// profiles"), which the platform layer also writes to standard error.
void ReadAircraftProfiles();

// The limits for this frame of FSUIPC mode and of network mode, null while
// none are known (also before ReadAircraftProfiles).
const LimitsShown* AircraftLimitsSim(const EngineReadings& readings);
const LimitsShown* AircraftLimitsNet(const EngineReadings& readings);

}  // namespace panel
