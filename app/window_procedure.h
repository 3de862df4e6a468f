// The panel window's procedure.
//
// Keys go into KeyState, activation into PanelActive, a close posts WM_QUIT
// (code 0), screen-saver and monitor power-down requests are swallowed. Size
// notifications set the viewport (not for a zero width or height, as when
// minimised); moves and resizes are stored in the settings file, but not
// while Recreating is true nor while the window is minimised.
//
// An error raised while a message is handled (a settings file that cannot be
// written) must not unwind through the window system's frames, which on
// Windows may swallow it: it is kept and raised again by
// RaisePendingWindowError on the program's own frames.
#pragma once

#include "win32_api.h"

namespace panel {

LRESULT CALLBACK PanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Raises the first error kept from the window procedure, if any, once.
void RaisePendingWindowError();

}  // namespace panel
