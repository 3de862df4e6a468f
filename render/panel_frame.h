// One frame of the panel: the four dial rows with their needles, the overlay
// of an active placement mode and the digital readouts.
#pragma once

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
// Readouts use the user's decimal separator. Leaves blending on (ONE, ONE),
// depth test off and the colour white.
void DrawPanel(const EngineReadings& readings, PlacementOverlays overlays = {});

}  // namespace panel
