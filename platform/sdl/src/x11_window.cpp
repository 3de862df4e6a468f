#include "x11_window.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// X errors of the layer's own requests: a window named in a property may be
// gone (a manager that died leaves its check window's id on the root), and a
// window found in the tree may go before it is looked at. Xlib's default
// handler would end the program; errors of everybody else's requests still
// go to the handler that was there (SDL's).
thread_local bool ignoringErrors = false;
XErrorHandler previousHandler = nullptr;

int HandleError(Display* display, XErrorEvent* error) {
  if (ignoringErrors) return 0;
  return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

void InstallErrorHandler() {
  static std::once_flag installed;
  std::call_once(installed, [] { previousHandler = XSetErrorHandler(HandleError); });
}

// While it exists, X errors of this thread's requests on the display are
// ignored; it waits for their replies before it goes.
class IgnoreErrors {
 public:
  explicit IgnoreErrors(Display* display) : display_(display) {
    InstallErrorHandler();
    ignoringErrors = true;
  }
  ~IgnoreErrors() {
    XSync(display_, False);
    ignoringErrors = false;
  }
  IgnoreErrors(const IgnoreErrors&) = delete;
  IgnoreErrors& operator=(const IgnoreErrors&) = delete;

 private:
  Display* display_;
};

struct X11Window {
  Display* display = nullptr;
  Window window = 0;
};

X11Window X11Of(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (window == nullptr || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
  return {info.info.x11.display, info.info.x11.window};
}

Atom AtomNamed(Display* display, const char* name) { return XInternAtom(display, name, False); }

// The 32-bit CARDINAL or WINDOW values of a property, at most count of them.
int ReadLongs(Display* display, Window window, Atom property, Atom type, long* values, int count) {
  Atom actualType = 0;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, property, 0, count, False, type, &actualType, &format, &items, &after,
                         &data) != Success) {
    return 0;
  }
  int got = 0;
  if (data != nullptr && actualType == type && format == 32) {
    const long* longs = reinterpret_cast<const long*>(data);
    for (; got < count && static_cast<unsigned long>(got) < items; ++got) values[got] = longs[got];
  }
  if (data != nullptr) XFree(data);
  return got;
}

std::optional<Decorations> ReadExtents(const X11Window& x) {
  long v[4];
  if (ReadLongs(x.display, x.window, AtomNamed(x.display, "_NET_FRAME_EXTENTS"), XA_CARDINAL, v, 4) != 4) {
    return std::nullopt;
  }
  // EWMH order: left, right, top, bottom.
  return Decorations{static_cast<int>(v[0]), static_cast<int>(v[1]), static_cast<int>(v[2]),
                     static_cast<int>(v[3])};
}

bool ManagerRunsOn(Display* display) {
  // EWMH: the manager names a child window of its own on the root window, and
  // that child names itself again; a stale id from a manager gone is no proof.
  const Atom check = AtomNamed(display, "_NET_SUPPORTING_WM_CHECK");
  long child = 0, self = 0;
  if (ReadLongs(display, DefaultRootWindow(display), check, XA_WINDOW, &child, 1) != 1) return false;
  return ReadLongs(display, static_cast<Window>(child), check, XA_WINDOW, &self, 1) == 1 && self == child;
}

bool Viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) != 0 && attributes.map_state == IsViewable;
}

// A shown window transient for owner among the root's children and theirs
// (a manager puts each client window into a frame window of its own).
Window ShownDialogOf(Display* display, Window owner) {
  std::vector<Window> windows{DefaultRootWindow(display)};
  for (int depth = 0; depth < 2; ++depth) {
    std::vector<Window> next;
    for (Window parent : windows) {
      Window root = 0, up = 0, *children = nullptr;
      unsigned count = 0;
      if (XQueryTree(display, parent, &root, &up, &children, &count) == 0) continue;
      next.insert(next.end(), children, children + count);
      if (children != nullptr) XFree(children);
    }
    for (Window w : next) {
      Window forWindow = 0;
      if (XGetTransientForHint(display, w, &forWindow) != 0 && forWindow == owner && Viewable(display, w)) return w;
    }
    windows = std::move(next);
  }
  return 0;
}

void Activate(Display* display, Window window) {
  if (!ManagerRunsOn(display)) {
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XFlush(display);
    return;
  }
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = window;
  request.xclient.message_type = AtomNamed(display, "_NET_ACTIVE_WINDOW");
  request.xclient.format = 32;
  request.xclient.data.l[0] = 2;  // asked for by a pager or task switcher
  request.xclient.data.l[1] = CurrentTime;
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(display);
}

// A manager places a frame's top left corner where a client without a
// gravity of its own (SDL's box) asks its window to go.
void KeepInside(Display* display, Window dialog, const BoxRect& area) {
  XWindowAttributes attributes{};
  int x = 0, y = 0;
  Window child = 0;
  if (area.width <= 0 || XGetWindowAttributes(display, dialog, &attributes) == 0 ||
      XTranslateCoordinates(display, dialog, DefaultRootWindow(display), 0, 0, &x, &y, &child) == 0) {
    return;
  }
  const Decorations frame = ReadExtents({display, dialog}).value_or(Decorations{});
  const BoxRect outer{x - frame.left, y - frame.top, attributes.width + frame.left + frame.right,
                      attributes.height + frame.top + frame.bottom};
  if (const std::optional<BoxPoint> placed = PlaceInside(outer, area)) {
    XMoveWindow(display, dialog, placed->x, placed->y);
    XFlush(display);
  }
}

void WatchForDialog(Display* display, Window owner, const BoxRect& area, const std::atomic<bool>& done) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (!done && std::chrono::steady_clock::now() < until) {
    const IgnoreErrors ignore(display);
    if (const Window dialog = ShownDialogOf(display, owner)) {
      KeepInside(display, dialog, area);
      Activate(display, dialog);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

}  // namespace

bool ManagerRuns(SDL_Window* window) {
  const X11Window x = X11Of(window);
  if (x.display == nullptr) return false;
  const IgnoreErrors ignore(x.display);
  return ManagerRunsOn(x.display);
}

void DialogActivator::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

DialogActivator::DialogActivator(unsigned long owner, const BoxRect& area) {
  if (owner == 0) return;
  // The watcher's connection is its own (SDL's is busy with the box), opened
  // here rather than on the watcher: SDL forks the box's process right after,
  // and a fork while another thread holds Xlib's global lock (in
  // XOpenDisplay, XSetErrorHandler or XCloseDisplay) leaves it held there,
  // so the box's own XOpenDisplay never returns. The watcher's requests take
  // only this connection's lock.
  InstallErrorHandler();
  display_.reset(XOpenDisplay(nullptr));
  if (!display_) return;
  watcher_ = std::thread([this, owner, area] {
    running_ = true;
    running_.notify_one();
    WatchForDialog(display_.get(), static_cast<Window>(owner), area, done_);
  });
  // The box's process is forked right after this returns, and a thread that
  // is still starting may hold the allocator's locks (the sanitizers' have
  // no fork handler), so the fork waits until the watcher runs.
  running_.wait(false);
}

DialogActivator::~DialogActivator() {
  done_ = true;
  if (watcher_.joinable()) watcher_.join();
}

std::optional<Decorations> EstimateFrame(SDL_Window* window, int timeoutMs) {
  const X11Window x = X11Of(window);
  if (x.display == nullptr) return std::nullopt;
  const IgnoreErrors ignore(x.display);
  if (std::optional<Decorations> known = ReadExtents(x)) return known;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = x.window;
  request.xclient.message_type = AtomNamed(x.display, "_NET_REQUEST_FRAME_EXTENTS");
  request.xclient.format = 32;
  XSendEvent(x.display, DefaultRootWindow(x.display), False, SubstructureRedirectMask | SubstructureNotifyMask,
             &request);
  XFlush(x.display);
  // Each read is a round trip, so the manager has had its turn in between.
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (true) {
    if (std::optional<Decorations> answered = ReadExtents(x)) return answered;
    if (std::chrono::steady_clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
}

std::optional<Decorations> PublishedFrame(SDL_Window* window) {
  const X11Window x = X11Of(window);
  if (x.display == nullptr) return std::nullopt;
  const IgnoreErrors ignore(x.display);
  return ReadExtents(x);
}

unsigned long X11WindowOf(SDL_Window* window) { return X11Of(window).window; }

XEventKind KindOf(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return XEventKind::Other;
  const XEvent& event = message.msg.x11.event;
  switch (event.type) {
    case PropertyNotify:
      return event.xproperty.atom == AtomNamed(event.xproperty.display, "_NET_FRAME_EXTENTS")
                 ? XEventKind::FrameChanged
                 : XEventKind::Other;
    case KeyPress:
    case KeyRelease:
      return XEventKind::Key;
    default:
      return XEventKind::Other;
  }
}

unsigned long WindowOf(const SDL_SysWMmsg& message) {
  return message.subsystem == SDL_SYSWM_X11 ? message.msg.x11.event.xany.window : 0;
}
