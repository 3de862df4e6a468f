// Message boxes over SDL's, on standard error too.
#include <cstdio>
#include <string>
#include <string_view>

#include "box_font.h"
#include "box_text.h"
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

// Where SDL shows the box: centred on its owner, or else on the first display
// (on the X screen before SDL's video is up).
BoxArea AreaFor(SDL_Window* parent, const BoxFont& font) {
  const int display = parent != nullptr ? SDL_GetWindowDisplayIndex(parent) : 0;
  SDL_Rect usable{};
  if (Layer().videoUp && display >= 0 && SDL_GetDisplayUsableBounds(display, &usable) == 0) {
    return {usable.w, usable.h};
  }
  return font.Screen();
}

// SDL's box does not wrap: the text in lines that fit where it is shown.
std::string ShownText(const char* text, SDL_Window* parent) {
  const BoxFont font;
  if (!font.Usable()) return text;
  return BoxText(text, AreaFor(parent, font), font.LineHeight(),
                 [&font](std::string_view line) { return font.Width(line); });
}

}  // namespace

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (text == nullptr) text = "";
  if (caption == nullptr) caption = "";
  std::fprintf(stderr, "%s: %s\n", caption, text);
  std::fflush(stderr);
  Uint32 flags = SDL_MESSAGEBOX_INFORMATION;
  if ((type & 0xF0) == MB_ICONERROR) flags = SDL_MESSAGEBOX_ERROR;
  else if ((type & 0xF0) == MB_ICONEXCLAMATION) flags = SDL_MESSAGEBOX_WARNING;
  SDL_Window* parent = ParentFor(owner);
  const std::string shown = ShownText(text, parent);
  const DialogActivator activator(X11WindowOf(parent));
  // Fails at once without a display; the text has reached standard error.
  SDL_ShowSimpleMessageBox(flags, caption, shown.c_str(), parent);
  return IDOK;
}
