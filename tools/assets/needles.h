// Needle pictures and their masks. A needle picture points to nine o'clock
// (left) from the picture centre, its pivot; it is black but for the needle.
// A mask is white but for the needle's silhouette, which is black (grey at
// the anti-aliased edge, 255 minus the needle's coverage), so the mask pass
// and the additive colour pass together lay the needle over the face.
//
// Pictures are 512 x 512 and span the needle quad, 0.95 of the face's size.
//
// The NH and NL needles share one mask. It is the NL needle's silhouette,
// and the NH needle covers all of it, so that each needle fills the hole it
// cuts; the NH needle's longer tip beyond the mask is added onto the face,
// which on a dark face and for a white needle shows the same.
#pragma once

#include "render/bmp_image.h"
#include "tools/assets/font.h"

namespace panel::assets {

inline constexpr int kNeedleSize = 512;

enum class NeedleShape {
  Main,  // torque, propeller and ITT: long white pointer
  Nh,    // long white pointer with an "H" disc
  Nl,    // short cyan pointer ending in an "L" disc
};

// Tip radius of each needle, in face half-widths from the pivot.
double NeedleTipRadius(NeedleShape shape);

RgbImage DrawNeedlePicture(NeedleShape shape, const Font& bold);
RgbImage DrawNeedleMask(NeedleShape shape, const Font& bold);

}  // namespace panel::assets
