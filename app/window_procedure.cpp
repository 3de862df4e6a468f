#include "app/window_procedure.h"

#include <exception>
#include <utility>

#include "app/panel_state.h"
#include "app/settings.h"
#include "render/viewport.h"

namespace panel {

namespace {

std::exception_ptr PendingError;

bool StoresGeometry(HWND window) { return !Recreating && !IsIconic(window); }

LRESULT HandleMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
      break;
    case WM_ACTIVATE:
      PanelActive = HIWORD(wParam) == 0;
      return 0;
    case WM_CLOSE:
      PostQuitMessage(0);
      return 0;
    case WM_KEYDOWN:
      if (wParam < KeyState.size()) KeyState[wParam] = true;
      return 0;
    case WM_KEYUP:
      if (wParam < KeyState.size()) KeyState[wParam] = false;
      return 0;
    case WM_MOVE:
      if (StoresGeometry(window)) StoreWindowPosition(LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_SIZE:
      // A minimised window reports 0 x 0; the projection stays as it was.
      if (LOWORD(lParam) != 0 && HIWORD(lParam) != 0) ResizeViewport(LOWORD(lParam), HIWORD(lParam));
      if (StoresGeometry(window)) StoreWindowSize(LOWORD(lParam), HIWORD(lParam));
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

LRESULT CALLBACK PanelWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  try {
    return HandleMessage(window, message, wParam, lParam);
  } catch (...) {
    if (!PendingError) PendingError = std::current_exception();
    return 0;
  }
}

void RaisePendingWindowError() {
  if (!PendingError) return;
  std::exception_ptr error = std::exchange(PendingError, nullptr);
  std::rethrow_exception(error);
}

}  // namespace panel
