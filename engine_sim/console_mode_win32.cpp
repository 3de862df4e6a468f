#include "engine_sim/console_mode.h"

#include "win32_api.h"

namespace engine_sim {

void KeepConsoleFlowing() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  // Not a console (a pipe, no console at all): nothing to change.
  if (input == INVALID_HANDLE_VALUE || input == nullptr || !GetConsoleMode(input, &mode)) return;
  // ENABLE_EXTENDED_FLAGS makes the QuickEdit bit count.
  SetConsoleMode(input, (mode | ENABLE_EXTENDED_FLAGS) & ~static_cast<DWORD>(ENABLE_QUICK_EDIT_MODE));
}

}  // namespace engine_sim
