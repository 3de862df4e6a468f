// The panel's perspective, as numbers: what the drawing sets up in GL and
// what the layouts and views work out without it.
#pragma once

namespace panel {

// Vertical field of view (degrees), near and far planes (eye-space units).
inline constexpr double kFieldOfViewY = 45.0;
inline constexpr double kNearPlane = 0.1;
inline constexpr double kFarPlane = 100.0;

}  // namespace panel
