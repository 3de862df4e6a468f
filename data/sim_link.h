// The simulator link in FSUIPC mode, as the panel uses it.
#pragma once

#include <optional>

#include "data/simulator_aircraft.h"
#include "runtime/engine_readings.h"

namespace panel {

// Asks the link to open (FSUIPC mode only). Whether it opened is not reported.
void OpenSimLink();

// This frame's readings from the link; all zeros while the link is not open
// or an exchange fails.
EngineReadings FetchReadingsSim();

// The aircraft's title and limits text in one exchange of their own;
// nothing while the link is not open or the exchange fails.
std::optional<SimulatorAircraft> FetchAircraftSim();

}  // namespace panel
