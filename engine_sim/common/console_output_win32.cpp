#include <cstdio>

#include "engine_sim/common/console_output.h"
#include "win32_api.h"

namespace engine_sim {

std::optional<int> OutputConsoleColumns() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleScreenBufferInfo(output, &info)) {
    return std::nullopt;
  }
  // The buffer's width, where a row wraps: wider than the window when it scrolls sideways.
  return info.dwSize.X > 0 ? info.dwSize.X : 80;
}

void WriteOutput(const std::string& text) {
  std::fflush(stdout);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  const int size = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (output == INVALID_HANDLE_VALUE || output == nullptr || !GetConsoleMode(output, &mode) || size <= 0) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return;
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), size);
  DWORD written = 0;
  WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace engine_sim
