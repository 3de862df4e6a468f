/*
 * Chooses one of three explanations from the two values passed in, without reading the environment
 * itself. DISPLAY is tested first because a Wayland desktop with XWayland sets both variables, and
 * then the X server is what could not be reached.
 */
#include "no_display.h"

namespace {

// An empty variable counts as unset, so DISPLAY= leads to the later cases.
bool Set(const char* value) { return value != nullptr && *value != '\0'; }

}  // namespace

std::string NoDisplayText(const char* display, const char* waylandDisplay) {
  const std::string start = "engine-panel: no X display to open the window on: ";
  if (Set(display)) {
    return start + "the X server of DISPLAY=" + display +
           " cannot be reached (not running, or this user may not use it). "
           "On a Wayland desktop the panel needs XWayland.";
  }
  if (Set(waylandDisplay)) {
    return start + "this Wayland desktop runs without XWayland (DISPLAY is not set). "
                   "The panel needs XWayland: turn it on in the desktop's settings, or log in to an X session.";
  }
  return start + "DISPLAY is not set. Start the panel from the desktop, or set DISPLAY (for example "
                 "DISPLAY=:0); on a Wayland desktop the panel needs XWayland.";
}
