// Whether a new frame would differ from the one on the screen, so that the
// page draws only then. Pure: no GL.
#pragma once

#include <vector>

#include "render/dial_layouts.h"
#include "render/limits_shown.h"
#include "runtime/engine_readings.h"

namespace panel {

// Everything the picture on the screen depends on.
struct ShownPicture {
  EngineReadings readings;
  std::vector<Dial> dials;     // the dials shown
  double pixelsPerUnit = 0;    // screen pixels per dial-plane unit, of the smallest dial shown
  int layout = 0;              // which layout, as the page numbers them
  int width = 0;               // drawing buffer, pixels
  int height = 0;
  double brightness = 1;
  bool connected = false;
  std::optional<LimitsShown> limits;  // the aircraft's, with the readouts' looks
};

// The least movement of a needle's tip, in screen pixels, that is drawn.
inline constexpr double kLeastNeedleMove = 0.1;

// True when next would be drawn otherwise than shown: another layout, size,
// brightness, connection state, limits or readout look, or for a dial shown
// (in the ITT unit of the limits) a needle tip moved by
// kLeastNeedleMove pixels or more (a needle that turns to or from not-a-
// number counts as moved) or another readout text.
bool PictureDiffers(const ShownPicture& shown, const ShownPicture& next, char decimalSeparator);

}  // namespace panel
