#include "data/sim_link.h"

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

}  // namespace panel
