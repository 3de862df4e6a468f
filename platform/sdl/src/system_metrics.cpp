// System metrics: the decoration sizes of a window with caption.
#include "system_metrics.h"

#include <algorithm>

void RecordDecorations(SDL_Window* window) {
  int top = 0, left = 0, bottom = 0, right = 0;
  if (SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) != 0) return;
  // The top decoration is the frame plus the caption.
  Layer().decorations = Decorations{std::max(left, 0), std::max(top - left, 0)};
}

int GetSystemMetrics(int index) {
  switch (index) {
    case SM_CXFRAME:
      return Layer().decorations.frame;
    case SM_CYCAPTION:
      return Layer().decorations.caption;
    default:
      return 0;
  }
}
