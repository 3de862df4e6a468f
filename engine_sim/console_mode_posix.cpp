#include "engine_sim/console_mode.h"

namespace engine_sim {

void KeepConsoleFlowing() {}

}  // namespace engine_sim
