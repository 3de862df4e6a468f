// The pictures shown over the middle of the panel while an adjustment mode
// is on: light shapes on black (the panel tints them green), an arrow symbol
// in the free space between the four middle dials and a short label.
#pragma once

#include "render/bmp_image.h"
#include "tools/assets/font.h"

namespace panel::assets {

inline constexpr int kOverlaySize = 512;

enum class OverlayKind { SetPosition, SetSize };

RgbImage DrawOverlay(OverlayKind kind, const Font& bold);

}  // namespace panel::assets
