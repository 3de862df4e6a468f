#include "window_frames.h"

#include <algorithm>

#include "notifications.h"

namespace {

// How long a creation waits for the manager's estimate of the frame: the
// answer is one round trip (well under a millisecond) with a manager that
// gives estimates; one that gives none costs this wait once per window.
constexpr int kEstimateWaitMs = 100;

int ClampCoordinate(int v) { return std::clamp(v, -32768, 32767); }
int ClampExtent(int v) { return std::clamp(v, 1, 32767); }

bool HasCaption(const LayerWindow& window) { return (window.style & WS_CAPTION) == WS_CAPTION; }

void Place(LayerWindow& window, const ClientRect& r) {
  window.placedPosition = ClientPosition{r.x, r.y};
  window.placedSize = ClientSize{r.width, r.height};
}

}  // namespace

ClientRect ClientRectFor(int x, int y, int width, int height, const Decorations& frame) {
  return {ClampCoordinate(x + frame.left), ClampCoordinate(y + frame.top),
          ClampExtent(width - frame.left - frame.right), ClampExtent(height - frame.top - frame.bottom)};
}

void FitToFrame(LayerWindow& window, int x, int y, int width, int height) {
  SDL_Window* sdl = window.sdl.get();
  if (HasCaption(window) && ManagerRuns(sdl)) {
    if (std::optional<Decorations> frame = EstimateFrame(sdl, kEstimateWaitMs)) {
      window.decorations = *frame;
      Layer().decorations = *frame;
    } else {
      window.frameKnown = false;
    }
  }
  const ClientRect r = ClientRectFor(x, y, width, height, window.decorations);
  int w = 0, h = 0;
  SDL_GetWindowSize(sdl, &w, &h);
  if (w != r.width || h != r.height) SDL_SetWindowSize(sdl, r.width, r.height);
  Place(window, r);
}

void FrameChanged(LayerWindow& window) {
  const std::optional<Decorations> frame = PublishedFrame(window.sdl.get());
  if (!frame) return;
  if (HasCaption(window)) Layer().decorations = *frame;
  const Decorations old = window.decorations;
  window.frameKnown = true;
  if (*frame != old) {
    window.decorations = *frame;
    const ClientSize s = CurrentSize(window);
    const int width = s.width + old.left + old.right - frame->left - frame->right;
    const int height = s.height + old.top + old.bottom - frame->top - frame->bottom;
    SDL_SetWindowSize(window.sdl.get(), ClampExtent(width), ClampExtent(height));
  }
  if (!window.geometryHeld) return;
  window.geometryHeld = false;
  const HWND handle = window.handle;
  TellPosition(handle, CurrentPosition(window), Delivery::Queue);
  if (LayerWindow* still = FindWindow(handle)) TellSize(handle, CurrentSize(*still), Delivery::Queue);
}
