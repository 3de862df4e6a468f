// One frame of the panel: the four dial rows with their needles, the overlay
// of an active placement mode and the digital readouts; or the dials of a
// layout, each a crop of that picture (the web page's layouts).
#pragma once

#include <vector>

#include "render/dial_views.h"
#include "render/limits_shown.h"
#include "runtime/engine_readings.h"

namespace panel {

// The placement modes' pictures a frame shows over the dials; the native
// panel's placement keys keep at most one of them on.
struct PlacementOverlays {
  bool setPosition = false;
  bool setSize = false;
};

// Draws the whole frame for these readings into the back buffer (the first
// row clears it). Checks nothing: whatever the readings hold is drawn.
// Readouts use the user's decimal separator. With limits (none: the panel
// as it is without), the dials show the aircraft's marks, the ITT its unit
// and each readout its look. Leaves blending on (ONE, ONE), depth test off
// and the colour white.
void DrawPanel(const EngineReadings& readings, PlacementOverlays overlays = {}, const LimitsShown* limits = nullptr);

// Clears the drawing buffer of width x height pixels and draws each view's
// dial with its readout, as DrawPanel draws it, where the view says. Leaves
// the viewport on the whole buffer with the projection of the last view;
// otherwise the state DrawPanel leaves.
void DrawDialViews(const EngineReadings& readings, const std::vector<DialView>& views, int width, int height,
                   const LimitsShown* limits = nullptr);

// Multiplies every pixel of the current viewport by brightness (0 to 1).
// Keeps the projection and the GL state DrawPanel leaves.
void DimFrame(double brightness);

}  // namespace panel
