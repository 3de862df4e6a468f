#include "app/panel_feeds.h"

#include "app/panel_state.h"
#include "data/net_query.h"
#include "data/sim_link.h"
#include "render/panel_frame.h"
#include "render/panel_textures.h"

namespace panel {

namespace {

void DrawWithOverlays(const EngineReadings& readings) {
  DrawPanel(readings, {.setPosition = bool(SetPositionMode), .setSize = bool(SetSizeMode)});
}

}  // namespace

bool RenderPanelSim() {
  DrawWithOverlays(FetchReadingsSim());
  return true;
}

bool RenderPanelNet() {
  DrawWithOverlays(FetchReadingsNet());
  return true;
}

int LoadTextures() {
  UploadTextures();
  OpenSimLink();
  return 0;
}

}  // namespace panel
