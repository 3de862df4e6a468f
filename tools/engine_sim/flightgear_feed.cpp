#include "tools/engine_sim/flightgear_feed.h"

namespace engine_sim {

bool FlightGearFeed::Take(std::string_view datagram, Clock::time_point at) {
  const std::optional<FlightGearLine> line = LastFlightGearLine(datagram);
  if (!line) return false;
  readings_ = FlightGearReadings(*line, limits_);
  lastLine_ = at;
  return true;
}

panel::EngineReadings FlightGearFeed::Readings(Clock::time_point now) const {
  if (!lastLine_ || now - *lastLine_ >= kFlightGearSilence) return {};
  return readings_;
}

}  // namespace engine_sim
