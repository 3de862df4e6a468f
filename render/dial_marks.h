// Where and in what colour a dial's limit marks are drawn: the asset
// generator paints a face's fixed marks with these, and the panel draws an
// aircraft's own marks live with the same. Radii in face half-widths from
// the dial centre; colours as red, green, blue from 0 to 1.
#pragma once

#include "render/dial_limits.h"
#include "render/limit_watch.h"

namespace panel {

// The coloured arcs: a ring just inside the graduations' outer ends.
inline constexpr double kBandInnerRadius = 0.815;
inline constexpr double kBandOuterRadius = 0.875;
// A red radial reaches across the graduations to the bezel.
inline constexpr double kRadialInnerRadius = 0.725;
inline constexpr double kRadialOuterRadius = 0.905;
inline constexpr double kRadialWidth = 0.03;

struct Rgb {
  double r = 0;
  double g = 0;
  double b = 0;
};

inline constexpr Rgb kGreenRgb{0.10, 0.78, 0.22};
inline constexpr Rgb kAmberRgb{1.00, 0.70, 0.05};
inline constexpr Rgb kRedRgb{0.92, 0.10, 0.08};

Rgb MarkRgb(MarkColour colour);
// A readout's digits: white, or the amber and red of the marks.
Rgb ReadoutRgb(ReadoutColour colour);

}  // namespace panel
