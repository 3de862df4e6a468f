#include "app/window_styles.h"

namespace panel {

WindowStyles WindowStylesFor(bool borderless) {
  if (borderless) return {WS_EX_APPWINDOW, WS_POPUP | WS_CLIPSIBLINGS | WS_CLIPCHILDREN};
  return {WS_EX_APPWINDOW | WS_EX_WINDOWEDGE, WS_OVERLAPPEDWINDOW | WS_CLIPSIBLINGS | WS_CLIPCHILDREN};
}

}  // namespace panel
