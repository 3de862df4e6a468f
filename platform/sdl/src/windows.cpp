// Top-level windows over SDL windows, each with its own device context.
#include <algorithm>
#include <cstdio>
#include <memory>

#include "event_translation.h"
#include "icons.h"
#include "layer_state.h"
#include "notifications.h"
#include "retired_windows.h"
#include "window_classes.h"
#include "window_frames.h"

namespace {

// The one pixel format every window offers; set before the SDL window exists,
// since X11 picks the visual when the window is made.
void RequestPixelFormat() {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

void SetActiveAndFocus(HWND window) {
  TellActivation(window, true, Delivery::Send);
  SetFocus(window);
}

// The client area as placed: the window manager may not have framed the
// window yet, and its framing is no move.
void TellSizeAndPlace(HWND window) {
  if (LayerWindow* w = FindWindow(window)) TellSize(window, w->placedSize, Delivery::Send, Telling::Always);
  if (LayerWindow* w = FindWindow(window)) TellPosition(window, w->placedPosition, Delivery::Send, Telling::Always);
}

}  // namespace

HWND CreateWindowExA(DWORD, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND, HMENU, HINSTANCE instance, LPVOID) {
  const ClassRecord* windowClass = FindClass(className, instance);
  if (windowClass == nullptr || !EnsureVideo()) return nullptr;

  const bool decorated = (style & WS_CAPTION) == WS_CAPTION;
  // Made for the frame last seen; FitToFrame corrects that for this window.
  const Decorations expected = decorated ? Layer().decorations : Decorations{};
  const ClientRect r = ClientRectFor(x, y, width, height, expected);
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (!decorated) flags |= SDL_WINDOW_BORDERLESS;
  if (decorated && (style & WS_THICKFRAME) != 0) flags |= SDL_WINDOW_RESIZABLE;

  RequestPixelFormat();
  const char* title = windowName ? windowName : "";
  // At the outer position: a window manager puts the frame's corner where
  // the window asks to be, and without one there is no frame. X11
  // coordinates are 16-bit; this also keeps SDL's special values out of reach.
  const int cx = std::clamp(x, -32768, 32767), cy = std::clamp(y, -32768, 32767);
  const int cw = r.width, ch = r.height;
  auto window = std::make_unique<LayerWindow>();
  window->glCapable = true;
  window->sdl.reset(SDL_CreateWindow(title, cx, cy, cw, ch, flags | SDL_WINDOW_OPENGL));
  if (!window->sdl) {
    // A window without GL still exists; its pixel format cannot be chosen.
    window->glCapable = false;
    window->sdl.reset(SDL_CreateWindow(title, cx, cy, cw, ch, flags));
  }
  if (!window->sdl) {
    std::fprintf(stderr, "CreateWindowExA: %s\n", SDL_GetError());
    return nullptr;
  }
  if (SDL_Surface* icon = IconPicture(windowClass->icon)) SDL_SetWindowIcon(window->sdl.get(), icon);

  window->sdlId = SDL_GetWindowID(window->sdl.get());
  window->xWindow = X11WindowOf(window->sdl.get());
  window->decorations = expected;
  window->className = windowClass->name;
  window->instance = windowClass->instance;
  window->procedure = windowClass->procedure;
  window->style = style;
  FitToFrame(*window, x, y, width, height);
  window->dc = NewHandle<HDC>();
  window->sizeUntold = (style & WS_POPUP) == 0;
  LayerWindow* w = window.get();
  const HWND handle = Layer().windows.Add(std::move(window));
  w->handle = handle;

  if (!w->sizeUntold) TellSizeAndPlace(handle);
  return FindWindow(handle) ? handle : nullptr;
}

BOOL DestroyWindow(HWND window) {
  if (FindWindow(window) == nullptr) return FALSE;
  TellActivation(window, false, Delivery::Send);
  SendToWindow(window, WM_DESTROY, 0, 0);
  // What the window system sent for this window is queued while the window
  // is still known.
  FetchEvents();
  LayerState& layer = Layer();
  std::unique_ptr<LayerWindow> gone = layer.windows.Remove(window);
  if (!gone) return TRUE;  // destroyed by its own procedure meanwhile
  // Keys not taken yet go to the next focus window; what was posted to this
  // window goes with it.
  std::erase_if(layer.queue, [window](const QueuedMessage& q) { return q.message.hwnd == window && !q.input; });
  if (SDL_GL_GetCurrentWindow() == gone->sdl.get()) {
    SDL_GL_MakeCurrent(nullptr, nullptr);
    layer.currentContext = nullptr;
  }
  const bool hadFocus = layer.focus == window;
  if (hadFocus) layer.focus = nullptr;
  if (hadFocus && gone->visible) {
    RetireWindow(std::move(gone->sdl), gone->sdlId);
  } else {
    DestroySdlWindow(std::move(gone->sdl));
  }
  return TRUE;
}

BOOL ShowWindow(HWND window, int command) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  const BOOL wasVisible = w->visible ? TRUE : FALSE;
  switch (command) {
    case SW_SHOW:
    case SW_SHOWNORMAL:
      if (w->visible) break;
      SDL_ShowWindow(w->sdl.get());
      w->visible = true;
      SetActiveAndFocus(window);
      if ((w = FindWindow(window)) != nullptr && w->sizeUntold) {
        w->sizeUntold = false;
        TellSizeAndPlace(window);
      }
      break;
    case SW_MINIMIZE:
      SDL_MinimizeWindow(w->sdl.get());
      TellMinimised(window, true, Delivery::Send);
      break;
    case SW_RESTORE:
      SDL_RestoreWindow(w->sdl.get());
      TellMinimised(window, false, Delivery::Send);
      break;
    default:
      break;
  }
  return wasVisible;
}

BOOL SetForegroundWindow(HWND window) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  SDL_RaiseWindow(w->sdl.get());
  TellActivation(window, true, Delivery::Send);
  return TRUE;
}

HWND SetFocus(HWND window) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr) return nullptr;
  const HWND previous = Layer().focus;
  if (w->visible) SDL_SetWindowInputFocus(w->sdl.get());
  Layer().focus = window;
  return previous;
}

BOOL IsIconic(HWND window) {
  const LayerWindow* w = FindWindow(window);
  return w != nullptr && w->minimised ? TRUE : FALSE;
}

BOOL IsWindow(HWND window) { return FindWindow(window) != nullptr ? TRUE : FALSE; }

BOOL SetWindowTextA(HWND window, LPCSTR text) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  SDL_SetWindowTitle(w->sdl.get(), text ? text : "");
  return TRUE;
}

BOOL GetWindowRect(HWND window, RECT* rect) {
  const LayerWindow* w = FindWindow(window);
  if (w == nullptr || rect == nullptr) return FALSE;
  const ClientPosition p = CurrentPosition(*w);
  const ClientSize s = CurrentSize(*w);
  const Decorations& d = w->decorations;
  *rect = RECT{p.x - d.left, p.y - d.top, p.x + s.width + d.right, p.y + s.height + d.bottom};
  return TRUE;
}

LONG GetWindowLongA(HWND window, int index) {
  const LayerWindow* w = FindWindow(window);
  if (w == nullptr || index != GWL_STYLE) return 0;
  return static_cast<LONG>(w->style | (w->visible ? WS_VISIBLE : 0));
}

HDC GetDC(HWND window) {
  const LayerWindow* w = FindWindow(window);
  return w == nullptr ? nullptr : w->dc;
}

int ReleaseDC(HWND window, HDC dc) {
  const LayerWindow* w = FindWindow(window);
  return w != nullptr && w->dc == dc ? 1 : 0;
}
