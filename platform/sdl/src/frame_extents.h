// The window manager's frame around a window, as it publishes it in
// _NET_FRAME_EXTENTS (X11, EWMH). The only place of the layer that talks to
// Xlib directly.
#pragma once

#include <SDL.h>

#include <optional>

// Decoration sizes on each side of a client area, in pixels; all 0 where no
// window manager draws a frame.
struct Decorations {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  bool operator==(const Decorations&) const = default;
};

// True when a window manager that follows EWMH runs on the window's display.
bool ManagerRuns(SDL_Window* window);

// The frame the manager will draw around a window not shown yet: asks the
// manager for its estimate and waits for the answer, at most timeoutMs
// milliseconds. Nothing when there is no answer in time (or no X11 window).
std::optional<Decorations> EstimateFrame(SDL_Window* window, int timeoutMs);

// The frame the manager published for the window; nothing before it has.
std::optional<Decorations> PublishedFrame(SDL_Window* window);

// The X11 window id of an SDL window, 0 where it has none.
unsigned long X11WindowOf(SDL_Window* window);

// The X11 window whose frame extents an event says have changed (enable
// SDL_SYSWMEVENT to receive them); 0 for any other event.
unsigned long FrameChangedWindow(const SDL_SysWMmsg& message);
