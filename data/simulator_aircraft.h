// What the simulator says of its aircraft, in link and network mode alike:
// its title, and the limits text engine-sim serves (LimitsText; whatever the
// server holds there otherwise), each up to its first zero byte.
#pragma once

#include <string>

namespace panel {

struct SimulatorAircraft {
  std::string title;
  std::string limits;
  bool operator==(const SimulatorAircraft&) const = default;
};

}  // namespace panel
