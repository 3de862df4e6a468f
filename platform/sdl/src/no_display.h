// What standard error says when the panel finds no X display to open its
// window on, in a user's words. The layer needs X11 (window frames, message
// boxes); on a Wayland desktop it runs through XWayland.
#pragma once

#include <string>

// display and waylandDisplay: the values of DISPLAY and WAYLAND_DISPLAY, null
// (or empty) when unset. Returns one line without its newline.
std::string NoDisplayText(const char* display, const char* waylandDisplay);
