// The simulator link in FSUIPC mode, as the panel uses it.
#pragma once

#include <optional>
#include <string>

#include "runtime/engine_readings.h"

namespace panel {

// Asks the link to open (FSUIPC mode only). Whether it opened is not reported.
void OpenSimLink();

// This frame's readings from the link; all zeros while the link is not open
// or an exchange fails.
EngineReadings FetchReadingsSim();

// What the simulator says of its aircraft: its title, and the limits text
// engine-sim serves (whatever the server holds there otherwise), each up to
// its first zero byte.
struct AircraftTextsSim {
  std::string title;
  std::string limits;
  bool operator==(const AircraftTextsSim&) const = default;
};

// Both in one exchange of their own; nothing while the link is not open or
// the exchange fails.
std::optional<AircraftTextsSim> FetchAircraftSim();

}  // namespace panel
