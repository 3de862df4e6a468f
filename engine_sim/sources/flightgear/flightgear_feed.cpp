#include "engine_sim/sources/flightgear/flightgear_feed.h"

#include <algorithm>

namespace engine_sim {

bool FlightGearFeed::Take(std::string_view datagram, Clock::time_point at) {
  const std::optional<FlightGearLine> line = LastFlightGearLine(datagram);
  if (!line) return false;
  readings_ = FlightGearReadings(*line, limits_);
  aircraft_ = line->aircraft;
  lastLine_ = at;
  const bool noJsbSim = std::any_of(line->engines.begin(), line->engines.end(), [](const FlightGearEngine& e) {
    return e.n1 > kRunningN1 && e.ittDegF == 0 && e.propRpm == 0;
  });
  if (!noJsbSim) {
    noJsbSimSince_.reset();
  } else if (!noJsbSimSince_) {
    noJsbSimSince_ = at;
  } else if (at - *noJsbSimSince_ >= kNoJsbSimAfter) {
    noJsbSimDue_ = true;
  }
  return true;
}

bool FlightGearFeed::NoJsbSimWarningDue() {
  if (!noJsbSimDue_ || noJsbSimWarned_) return false;
  noJsbSimWarned_ = true;
  return true;
}

bool FlightGearFeed::Silent(Clock::time_point now) const { return !lastLine_ || now - *lastLine_ >= kFlightGearSilence; }

panel::EngineReadings FlightGearFeed::Readings(Clock::time_point now) const {
  return Silent(now) ? panel::EngineReadings{} : readings_;
}

std::string FlightGearFeed::Aircraft(Clock::time_point now) const { return Silent(now) ? std::string() : aircraft_; }

}  // namespace engine_sim
