#include "engine_sim/sources/source.h"

namespace engine_sim {

std::optional<panel::AircraftLimits> Source::AircraftLimits() {
  const std::optional<panel::AircraftLimits> simulator = SimulatorLimits();
  if (profiles_.empty()) return simulator;
  return panel::LimitsFor(panel::MatchProfile(profiles_, Aircraft()), simulator);
}

std::string Source::AircraftTitle() {
  panel::AircraftIdentity aircraft = Aircraft();
  if (!aircraft.title.empty()) return std::move(aircraft.title);
  if (!aircraft.name.empty()) return std::move(aircraft.name);
  return std::move(aircraft.icao);
}

}  // namespace engine_sim
