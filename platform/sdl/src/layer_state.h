// The window layer's state: classes, windows, GL contexts, icons, the message
// queue and what is current. One object for the process; its destructor
// releases every SDL object before SDL's video is shut down.
#pragma once

#include <SDL.h>

#include <bitset>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "x11_window.h"
#include "handle_table.h"
#include "win32/window.h"

struct SdlWindowDeleter {
  void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};
struct SdlContextDeleter {
  void operator()(void* context) const { SDL_GL_DeleteContext(context); }
};
struct SdlSurfaceDeleter {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SdlWindowPtr = std::unique_ptr<SDL_Window, SdlWindowDeleter>;
using SdlContextPtr = std::unique_ptr<void, SdlContextDeleter>;
using SdlSurfacePtr = std::unique_ptr<SDL_Surface, SdlSurfaceDeleter>;

struct ClassRecord {
  std::string name;  // as registered; compared without regard to case
  HINSTANCE instance;
  WNDPROC procedure;
  HICON icon;
  ATOM atom;
};

struct ClientPosition {
  int x = 0;
  int y = 0;
  bool operator==(const ClientPosition&) const = default;
};
struct ClientSize {
  int width = 0;
  int height = 0;
  bool operator==(const ClientSize&) const = default;
};

struct LayerWindow {
  HWND handle = nullptr;
  HDC dc = nullptr;
  std::string className;
  HINSTANCE instance = nullptr;
  WNDPROC procedure = nullptr;
  DWORD style = 0;  // as created
  SdlWindowPtr sdl;
  Uint32 sdlId = 0;
  bool glCapable = false;
  int pixelFormat = 0;  // 0 until SetPixelFormat
  bool visible = false;
  // An overlapped window is told its size and place when first shown.
  bool sizeUntold = false;
  bool active = false;
  bool minimised = false;
  // The window manager's frame that the window was placed for, and whether
  // the manager has told it yet; until it has, moves and resizes are held
  // back (they may be only the framing).
  Decorations decorations;
  bool frameKnown = true;
  bool geometryHeld = false;
  unsigned long xWindow = 0;
  // The client area as the outer rectangle asked for leaves it.
  ClientPosition placedPosition;
  ClientSize placedSize;
  // What the window procedure was last told.
  ClientPosition toldPosition;
  ClientSize toldSize;
};

struct LayerContext {
  SdlContextPtr gl;
};

struct LayerIcon {
  SdlSurfacePtr picture;
};

// What GetSystemMetrics answers for the frame and the caption.
struct FrameMetrics {
  int frame = 0;
  int caption = 0;
};

// A queued message. Keyboard input whose window is gone by the time it is
// taken goes to the window that has the focus then, as Windows hands input
// to the focus window; posted messages die with their window.
struct QueuedMessage {
  MSG message;
  bool input = false;
};

// The SDL window of a destroyed window that had the keyboard focus, kept on
// the screen until the next events are fetched: while it is there the X
// server still has somewhere to send keys, so none pressed while the next
// window is being made are lost.
struct RetiredWindow {
  SdlWindowPtr sdl;
  Uint32 sdlId = 0;
};

struct LayerState {
  LayerState() = default;
  LayerState(const LayerState&) = delete;
  LayerState& operator=(const LayerState&) = delete;
  ~LayerState();

  bool videoUp = false;
  std::vector<ClassRecord> classes;
  HandleTable<HWND, LayerWindow> windows;
  HandleTable<HGLRC, LayerContext> contexts;
  HandleTable<HICON, LayerIcon> icons;
  std::deque<QueuedMessage> queue;
  std::vector<RetiredWindow> retired;
  HWND focus = nullptr;
  HGLRC currentContext = nullptr;
  // The frame last seen around a window with caption.
  Decorations decorations;
  // Set while the window procedure handles a window's move or size
  // notification: the metrics that turn its client area into its outer one.
  std::optional<FrameMetrics> notificationMetrics;
  // The event just translated was an X key event: SDL's key event for it
  // comes next. Any other key event is SDL's own making (see TranslateEvent).
  bool xKeyEventJustSeen = false;
  // Keys down as the window procedures were told, by SDL scancode.
  std::bitset<SDL_NUM_SCANCODES> keysDown;
};

LayerState& Layer();

// Starts SDL's video subsystem once (without SDL's signal handlers, so that
// SIGINT and SIGTERM keep ending the program). False when there is no display.
bool EnsureVideo();

LayerWindow* FindWindow(HWND window);
LayerWindow* FindWindowByDc(HDC dc);
LayerWindow* FindWindowBySdlId(Uint32 id);
LayerWindow* FindWindowByX11Id(unsigned long id);
