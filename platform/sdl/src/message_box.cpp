// Message boxes over SDL's, on standard error too.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "box_font.h"
#include "box_place.h"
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

// Where SDL shows the box: on its owner's display, or else on the first one;
// nothing before SDL's video is up (SDL then takes the X screen).
std::optional<BoxRect> DisplayAreaFor(SDL_Window* parent) {
  const int display = parent != nullptr ? SDL_GetWindowDisplayIndex(parent) : 0;
  SDL_Rect usable{};
  if (!Layer().videoUp || display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) return std::nullopt;
  return BoxRect{usable.x, usable.y, usable.w, usable.h};
}

// SDL's box does not wrap: the text in lines that fit where it is shown.
std::string ShownText(const char* text, const std::optional<BoxRect>& area) {
  const BoxFont font;
  if (!font.Usable()) return text;
  return BoxText(text, area ? BoxArea{area->width, area->height} : font.Screen(), font.LineHeight(),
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
  const std::optional<BoxRect> area = DisplayAreaFor(parent);
  const std::string shown = ShownText(text, area);
  // SDL puts a box of an owner away from the screen's origin further off (it
  // adds the owner's place twice): the watcher brings it back.
  const DialogActivator activator(X11WindowOf(parent), area.value_or(BoxRect{}));
  // Fails at once without a display; the text has reached standard error.
  SDL_ShowSimpleMessageBox(flags, caption, shown.c_str(), parent);
  return IDOK;
}
