// The shell's window state, shared by the window, the window procedure, the
// main loop and the placement keys. All on the program's one thread.
#pragma once

#include <array>

#include "runtime/long_bool.h"
#include "win32_api.h"

namespace panel {

// Key-down flags by virtual-key code: set by WM_KEYDOWN, cleared by WM_KEYUP
// (and by the placement keys once acted on). All false at start.
extern std::array<LongBool, 256> KeyState;
// False while the latest WM_ACTIVATE reported the window minimised; no frame
// is drawn then. True at start.
extern LongBool PanelActive;
// The placement modes, switched by the placement keys; at most one is on at
// a time, and its overlay is drawn over the dials. Both off at start.
extern LongBool SetPositionMode;
extern LongBool SetSizeMode;
// True while a window is being created: its size and move notifications are
// not stored in the settings file.
extern LongBool Recreating;

// The one window, its own device context and its GL context; null when none.
extern HWND PanelWindow;
extern HDC PanelDC;
extern HGLRC PanelRC;

}  // namespace panel
