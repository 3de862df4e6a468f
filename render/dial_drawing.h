// The four dial rows of the panel, at the places of the panel's layout. Each drawer draws the left dial (engine 1,
// x = -1) completely, then the right one (engine 2, x = +1), in the dial plane
// z = -9.5: the face, then the needle cut out with its mask (blend
// DST_COLOR, ZERO) and filled additively (ONE, ONE).
//
// Angles are in degrees, clockwise on screen from the needle picture's own
// direction; any value is drawn (360 looks like 0).
//
// GL state left behind: blending on with ONE, ONE, depth test off, the right
// dial's needle texture bound, the modelview at the right dial's needle.
#pragma once

#include <optional>

#include "render/dial_layouts.h"
#include "render/limits_shown.h"

namespace panel {

// With limits, each dial's face is its row's face under the aircraft's marks
// (LimitFaceTexture); without, the face as it is.
// Clears colour and depth first: the frame's only clear.
void DrawTorqueRow(float angle1, float angle2, const LimitsShown* limits = nullptr);
void DrawPropellerRow(float angle1, float angle2, const LimitsShown* limits = nullptr);
void DrawIttRow(float angle1, float angle2, const LimitsShown* limits = nullptr);
// NH needles over the NH/NL faces.
void DrawNhNlRow(float angle1, float angle2, const LimitsShown* limits = nullptr);
// NL needles only, no faces.
void DrawNlNeedles(float angle1, float angle2);

// One dial at its place in the panel, alone: its face and needle, and for
// an NH/NL dial the NL needle at nlAngle, with limits as the rows draw
// them. Clears nothing.
void DrawOneDial(Dial dial, float angle, std::optional<float> nlAngle, const LimitsShown* limits = nullptr);

// A square of the given half size around the modelview's origin, the bound
// texture's whole picture upright on it: every face, needle and overlay.
void TexturedSquare(double halfSize);

}  // namespace panel
