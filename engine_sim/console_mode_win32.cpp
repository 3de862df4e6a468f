#include "engine_sim/console_mode.h"

#include <cstdio>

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

void PrintUtf8(const std::string& text) {
  std::fflush(stdout);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleMode(output, &mode) || size <= 0) {
    std::fputs(text.c_str(), stdout);
    return;
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  DWORD written = 0;
  WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace engine_sim
