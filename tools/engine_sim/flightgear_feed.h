// What engine-sim serves from FlightGear's lines: the readings of the last
// line it took, while lines keep coming. Pure code; the caller brings the
// datagrams and the time, and serialises the calls.
#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "data/engine_readings.h"
#include "tools/engine_sim/flightgear_line.h"

namespace engine_sim {

// FlightGear counts as gone when no good line has come for this long.
inline constexpr std::chrono::seconds kFlightGearSilence{1};

class FlightGearFeed {
 public:
  using Clock = std::chrono::steady_clock;
  explicit FlightGearFeed(const AircraftLimits& limits) : limits_(limits) {}

  // One datagram as it came at `at`: its last good line replaces the
  // readings; a datagram without one changes nothing. True when it had one.
  bool Take(std::string_view datagram, Clock::time_point at);

  // The readings at `now`: the last good line's, or all zero when none has
  // come, or the last came kFlightGearSilence or longer before now.
  panel::EngineReadings Readings(Clock::time_point now) const;

 private:
  AircraftLimits limits_;
  std::optional<Clock::time_point> lastLine_;
  panel::EngineReadings readings_;
};

}  // namespace engine_sim
