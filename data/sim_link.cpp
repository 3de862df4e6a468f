#include "data/sim_link.h"

namespace panel {

// No simulator link is built yet: nothing to open, and every frame reads zero.
void OpenSimLink() {}

EngineReadings FetchReadingsSim() { return EngineReadings{}; }

}  // namespace panel
