// The limits the native panel shows: the aircraft profiles of the folder
// beside the settings file, matched by the title of the aircraft the
// simulator link reports (asked at most once a second, in an exchange apart
// from the frame's), and the readouts' warnings over time. Without any
// profile nothing is asked and no limits are shown.
#pragma once

#include "render/limits_shown.h"
#include "runtime/engine_readings.h"

namespace panel {

// Reads the profiles of the folder beside the settings file (after
// ReadSettings); their bad lines are shown in one message box ("Aircraft
// profiles"), which the platform layer also writes to standard error.
void ReadAircraftProfiles();

// The limits for this frame of FSUIPC mode, null while none are known (also
// before ReadAircraftProfiles).
const LimitsShown* AircraftLimitsSim(const EngineReadings& readings);

}  // namespace panel
