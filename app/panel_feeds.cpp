#include "app/panel_feeds.h"

#include "app/aircraft_limits.h"
#include "app/panel_state.h"
#include "data/net_query.h"
#include "data/sim_link.h"
#include "render/panel_frame.h"
#include "render/panel_textures.h"

namespace panel {

namespace {

void DrawWithOverlays(const EngineReadings& readings, const LimitsShown* limits = nullptr) {
  DrawPanel(readings, {.setPosition = bool(SetPositionMode), .setSize = bool(SetSizeMode)}, limits);
}

}  // namespace

bool RenderPanelSim() {
  const EngineReadings readings = FetchReadingsSim();
  DrawWithOverlays(readings, AircraftLimitsSim(readings));
  return true;
}

bool RenderPanelNet() {
  const EngineReadings readings = FetchReadingsNet();
  DrawWithOverlays(readings, AircraftLimitsNet(readings));
  return true;
}

int LoadTextures() {
  UploadTextures();
  OpenSimLink();
  return 0;
}

}  // namespace panel
