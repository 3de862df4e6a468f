// Projection constants, kept out of viewport.h so that code without GL (the
// layouts, the views) computes with the same ones the renderer hands to GL.
#pragma once

namespace panel {

// Vertical field of view (degrees), near and far planes (eye-space units).
inline constexpr double kFieldOfViewY = 45.0;
inline constexpr double kNearPlane = 0.1;
inline constexpr double kFarPlane = 100.0;

}  // namespace panel
