#include "data/sim_link.h"

#include <cstring>

#include "data/data_mode.h"
#include "data/link_client.h"
#include "data/sim_offsets.h"

namespace panel {

void OpenSimLink() {
  if (UseLan) return;
  LinkResult ignored;
  LinkOpen(0, ignored);
}

EngineReadings FetchReadingsSim() {
  EngineReadings readings;
  LinkResult ignored;
  for (const EngineField& field : kEngineFields) {
    LinkRead(field.offset, kEngineValueSize, &(readings.*field.field), ignored);
  }
  LinkProcess(ignored);
  return readings;
}

std::optional<SimulatorAircraft> FetchAircraftSim() {
  char title[kAircraftTitleSize] = {};
  char limits[kAircraftLimitsSize] = {};
  LinkResult result;
  if (!LinkRead(kAircraftTitleOffset, kAircraftTitleSize, title, result) ||
      !LinkRead(kAircraftLimitsOffset, kAircraftLimitsSize, limits, result) || !LinkProcess(result)) {
    return std::nullopt;
  }
  return SimulatorAircraft{std::string(title, strnlen(title, sizeof title)),
                          std::string(limits, strnlen(limits, sizeof limits))};
}

}  // namespace panel
