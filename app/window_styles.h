// The panel window's styles for its border choice.
#pragma once

#include "win32_api.h"

namespace panel {

struct WindowStyles {
  DWORD extended;
  DWORD style;
};

// Bordered: an application window with caption, sizing frame and buttons.
// Borderless: a popup window.
WindowStyles WindowStylesFor(bool borderless);

}  // namespace panel
