#include "engine_sim/console_mode.h"

#include <cstdio>

namespace engine_sim {

void KeepConsoleFlowing() {}

void PrintUtf8(const std::string& text) { std::fputs(text.c_str(), stdout); }

}  // namespace engine_sim
