#include "layer_state.h"

#include <cstdio>
#include <cstring>

#include "no_display.h"

namespace {

// Without a display SDL falls back to drivers that show nothing: a panel there
// could never be seen nor closed. Such a driver counts only when asked for.
bool ShowsOnScreen() {
  if (SDL_getenv("SDL_VIDEODRIVER") != nullptr) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver != nullptr && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

}  // namespace

LayerState::~LayerState() {
  queue.clear();
  contexts.Clear();
  retired.clear();
  windows.Clear();
  icons.Clear();
  if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

LayerState& Layer() {
  static LayerState state;
  return state;
}

bool EnsureVideo() {
  LayerState& layer = Layer();
  if (!layer.videoUp) {
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    layer.videoUp = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (!layer.videoUp) std::fprintf(stderr, "SDL video: %s\n", SDL_GetError());
    // The window manager's frame extents arrive as X11 property events.
    if (layer.videoUp) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    if (layer.videoUp && !ShowsOnScreen()) {
      std::fprintf(stderr, "%s\n", NoDisplayText(SDL_getenv("DISPLAY"), SDL_getenv("WAYLAND_DISPLAY")).c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO);
      layer.videoUp = false;
    }
  }
  return layer.videoUp;
}

LayerWindow* FindWindow(HWND window) { return Layer().windows.Find(window); }

LayerWindow* FindWindowByDc(HDC dc) {
  if (dc == nullptr) return nullptr;
  return Layer().windows.FindIf([dc](const LayerWindow& w) { return w.dc == dc; });
}

LayerWindow* FindWindowBySdlId(Uint32 id) {
  if (id == 0) return nullptr;
  return Layer().windows.FindIf([id](const LayerWindow& w) { return w.sdlId == id; });
}

LayerWindow* FindWindowByX11Id(unsigned long id) {
  if (id == 0) return nullptr;
  return Layer().windows.FindIf([id](const LayerWindow& w) { return w.xWindow == id; });
}
