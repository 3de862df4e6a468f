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

std::optional<std::string> FetchAircraftTitleSim() {
  char title[kAircraftTitleSize] = {};
  LinkResult result;
  if (!LinkRead(kAircraftTitleOffset, kAircraftTitleSize, title, result) || !LinkProcess(result)) return std::nullopt;
  return std::string(title, strnlen(title, sizeof title));
}

}  // namespace panel
