#include "render/panel_frame.h"

#include "win32_api.h"

namespace panel {

bool RenderPanelSim() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  return true;
}

}  // namespace panel
