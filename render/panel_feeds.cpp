#include "render/panel_feeds.h"

#include "data/net_query.h"
#include "data/sim_link.h"
#include "render/panel_frame.h"
#include "render/panel_textures.h"

namespace panel {

bool RenderPanelSim() {
  const EngineReadings readings = FetchReadingsSim();
  DrawPanel(readings);
  return true;
}

bool RenderPanelNet() {
  const EngineReadings readings = FetchReadingsNet();
  DrawPanel(readings);
  return true;
}

int LoadTextures() {
  UploadTextures();
  OpenSimLink();
  return 0;
}

}  // namespace panel
