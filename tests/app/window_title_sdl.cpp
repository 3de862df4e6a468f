/*
 * Takes the title from the SDL window behind a handle.
 */
#include "tests/app/window_title.h"

#include "layer_state.h"

namespace panel::test {

std::string WindowTitle(HWND window) {
  const LayerWindow* w = FindWindow(window);
  return w != nullptr && w->sdl ? SDL_GetWindowTitle(w->sdl.get()) : "";
}

}  // namespace panel::test
