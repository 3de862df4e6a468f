// What engine-sim serves from FlightGear's lines: the readings of the last
// line it took, while lines keep coming. Pure code; the caller brings the
// datagrams and the time, and serialises the calls.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine_sim/sources/flightgear/flightgear_line.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

// FlightGear counts as gone when no good line has come for this long.
inline constexpr std::chrono::seconds kFlightGearSilence{1};
// How long lines must show an engine's gas generator running (n1 above
// kRunningN1 %) with its ITT and propeller speed exactly 0 before the
// aircraft counts as one without JSBSim's engine properties (a YASim one:
// FlightGear sends 0 for a property that is missing).
inline constexpr std::chrono::seconds kNoJsbSimAfter{5};
inline constexpr double kRunningN1 = 20;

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
  // The aircraft's name (/sim/aircraft) of the last good line, when it had
  // one; empty when it had none or, as the readings, FlightGear is silent.
  std::string Aircraft(Clock::time_point now) const;

  // True once per feed, at the first call after the lines taken have looked
  // for kNoJsbSimAfter like an aircraft without JSBSim's engine properties.
  bool NoJsbSimWarningDue();

 private:
  bool Silent(Clock::time_point now) const;

  AircraftLimits limits_;
  std::string aircraft_;
  std::optional<Clock::time_point> lastLine_;
  std::optional<Clock::time_point> noJsbSimSince_;
  bool noJsbSimDue_ = false;
  bool noJsbSimWarned_ = false;
  panel::EngineReadings readings_;
};

}  // namespace engine_sim
