#include "tests/app/window_title.h"

namespace panel::test {

// The zeroed buffer yields an empty title when the call fails.
std::string WindowTitle(HWND window) {
  char text[256] = {};
  GetWindowTextA(window, text, sizeof text);
  return text;
}

}  // namespace panel::test
