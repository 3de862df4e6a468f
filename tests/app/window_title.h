// The title a window shows, as the window system has it. Each host has its
// own file: Windows asks the window, our layer asks SDL.
#pragma once

#include <string>

#include "win32_api.h"

namespace panel::test {

// "" for an unknown window.
std::string WindowTitle(HWND window);

}  // namespace panel::test
