// What the layer needs of X11 beneath SDL: the window manager's frame around
// a window, as it publishes it in _NET_FRAME_EXTENTS (EWMH), and the kind of
// the X events SDL passes on. With box_font.h, the only place of the layer
// that talks to Xlib directly.
#pragma once

#include <SDL.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "box_place.h"

struct _XDisplay;  // Xlib's Display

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

// While it exists, watches for a dialog window that a message box shows for
// the X11 window owner (WM_TRANSIENT_FOR), for at most 3 s, and once it is
// shown moves it wholly into area (root window pixels; none when empty),
// frame included, if it sticks out (SDL adds the owner's place twice), and gives
// it the keyboard: through the window manager where one runs (as a task
// switcher asks, which no manager refuses), else directly. Some managers
// leave a new dialog behind the window that has the keyboard. Owner 0: does
// nothing. The watcher thread takes none of Xlib's process-wide
// locks, and it runs before the constructor returns, so a process forked
// meanwhile (SDL shows its box in one) can open its own display and
// allocate.
class DialogActivator {
 public:
  DialogActivator(unsigned long owner, const BoxRect& area);
  ~DialogActivator();
  DialogActivator(const DialogActivator&) = delete;
  DialogActivator& operator=(const DialogActivator&) = delete;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  // Opened and closed by the thread that makes and destroys the activator.
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
  std::atomic<bool> running_{false};
  std::atomic<bool> done_{false};
  std::thread watcher_;
};

// The kinds of X events the layer looks at (SDL passes each on as an
// SDL_SYSWMEVENT, once enabled, before its own events for it).
enum class XEventKind { FrameChanged, Key, Other };
XEventKind KindOf(const SDL_SysWMmsg& message);
// The X11 window an event is about.
unsigned long WindowOf(const SDL_SysWMmsg& message);
