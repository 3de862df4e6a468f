// Message boxes over SDL's, on standard error too.
#include <cstdio>

#include "layer_state.h"
#include "win32/module.h"
#include "x11_window.h"

namespace {

// The box belongs to the owner, or else to the window that has the keyboard:
// a window manager gives the keyboard to a dialog of the window that has it,
// while one that belongs to nothing may be left behind that window.
SDL_Window* ParentFor(HWND owner) {
  LayerState& layer = Layer();
  const LayerWindow* w = FindWindow(owner != nullptr ? owner : layer.focus);
  return w != nullptr && w->visible ? w->sdl.get() : nullptr;
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  std::fprintf(stderr, "%s: %s\n", caption ? caption : "", text ? text : "");
  std::fflush(stderr);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  else if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
  SDL_Window* parent = ParentFor(owner);
  const DialogActivator activator(X11WindowOf(parent));
  // Fails at once without a display; the text has reached standard error.
  SDL_ShowSimpleMessageBox(flags, caption ? caption : "", text ? text : "", parent);
  return IDOK;
}
