#include "retired_windows.h"

#include <algorithm>

namespace {

// Only SDL's own releases can be waiting here: its queue was emptied by the
// fetch that came before.
void DropMadeUpKeys() { SDL_FlushEvents(SDL_KEYDOWN, SDL_KEYUP); }

}  // namespace

void RetireWindow(SdlWindowPtr window, Uint32 sdlId) {
  Layer().retired.push_back(RetiredWindow{std::move(window), sdlId});
}

bool IsRetired(Uint32 sdlId) {
  const auto& retired = Layer().retired;
  return sdlId != 0 && std::any_of(retired.begin(), retired.end(),
                                   [sdlId](const RetiredWindow& r) { return r.sdlId == sdlId; });
}

void DestroyRetiredWindows() {
  if (Layer().retired.empty()) return;
  Layer().retired.clear();
  DropMadeUpKeys();
}

void DestroySdlWindow(SdlWindowPtr window) {
  window.reset();
  DropMadeUpKeys();
}
