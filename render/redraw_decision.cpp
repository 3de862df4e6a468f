#include "render/redraw_decision.h"

#include <cmath>
#include <numbers>

#include "render/dial_readings.h"

namespace panel {

namespace {

bool NeedleMoved(float from, float to, double tipPixels) {
  if (from == to || (std::isnan(from) && std::isnan(to))) return false;
  const double moved = std::abs(static_cast<double>(to) - from) * std::numbers::pi / 180 * tipPixels;
  return !(moved < kLeastNeedleMove);
}

}  // namespace

bool PictureDiffers(const ShownPicture& shown, const ShownPicture& next, char separator) {
  if (shown.layout != next.layout || shown.width != next.width || shown.height != next.height ||
      shown.dials != next.dials || shown.brightness != next.brightness || shown.connected != next.connected ||
      shown.pixelsPerUnit != next.pixelsPerUnit || shown.limits.has_value() != next.limits.has_value()) {
    return true;
  }
  if (next.limits && (shown.limits->limits != next.limits->limits || shown.limits->looks != next.limits->looks)) {
    return true;
  }
  const IttUnit itt = next.limits ? next.limits->limits.ittUnit : IttUnit::PanelScale;
  const double tipPixels = kNeedleHalfSize * next.pixelsPerUnit;
  for (Dial dial : next.dials) {
    const DialShows before = WhatDialShows(shown.readings, dial, separator, itt);
    const DialShows after = WhatDialShows(next.readings, dial, separator, itt);
    if (NeedleMoved(before.needle, after.needle, tipPixels) || before.readout.text != after.readout.text) return true;
    if (after.nlNeedle && NeedleMoved(*before.nlNeedle, *after.nlNeedle, tipPixels)) return true;
  }
  return false;
}

}  // namespace panel
