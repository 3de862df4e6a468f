// One frame of the panel: the four dial rows with their needles, the overlay
// of an active placement mode and the digital readouts.
#pragma once

#include "data/engine_readings.h"
#include "runtime/long_bool.h"

namespace panel {

// The placement modes whose overlays are shown; switched by the placement
// keys. At most one is on at a time.
extern LongBool SetPositionMode;
extern LongBool SetSizeMode;

// Draws the whole frame for these readings into the back buffer (the first
// row clears it). Checks nothing: whatever the readings hold is drawn.
// Readouts use the user's decimal separator. Leaves blending on (ONE, ONE),
// depth test off and the colour white.
void DrawPanel(const EngineReadings& readings);

}  // namespace panel
