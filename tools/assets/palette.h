// The colours of the panel's pictures.
#pragma once

#include "tools/assets/canvas.h"

namespace panel::assets {

inline constexpr Colour kMarkWhite{0.96, 0.96, 0.94};
inline constexpr Colour kLegendGrey{0.72, 0.74, 0.76};
inline constexpr Colour kNormalGreen{0.10, 0.78, 0.22};
inline constexpr Colour kCautionAmber{1.00, 0.70, 0.05};
inline constexpr Colour kLimitRed{0.92, 0.10, 0.08};
// The NL needle and its legend on the NH/NL face.
inline constexpr Colour kNlCyan{0.25, 0.80, 1.00};

}  // namespace panel::assets
