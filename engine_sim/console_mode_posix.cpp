#include "engine_sim/console_mode.h"

namespace engine_sim {

void KeepConsoleFlowing() {}

void UseUtf8Output() {}

}  // namespace engine_sim
