// The colours of the panel's pictures.
#pragma once

#include "render/dial_marks.h"
#include "tools/assets/canvas.h"

namespace panel::assets {

inline constexpr Colour kMarkWhite{0.96, 0.96, 0.94};
inline constexpr Colour kLegendGrey{0.72, 0.74, 0.76};
inline constexpr Colour kNormalGreen{kGreenRgb.r, kGreenRgb.g, kGreenRgb.b};
inline constexpr Colour kCautionAmber{kAmberRgb.r, kAmberRgb.g, kAmberRgb.b};
inline constexpr Colour kLimitRed{kRedRgb.r, kRedRgb.g, kRedRgb.b};
// The NL needle and its legend on the NH/NL face.
inline constexpr Colour kNlCyan{0.25, 0.80, 1.00};

}  // namespace panel::assets
