// An aircraft's marks painted into a dial face's picture: each arc and
// radial of LimitMarks added onto the face's pixels (as light adds), with
// their edges smoothed, so that the panel draws a dial with limits as fast
// as one without. Pure; the picture spans the face quad (its centre the
// dial's centre, half its width one face half-width), rows bottom-up.
#pragma once

#include "render/bmp_image.h"
#include "render/dial_limits.h"

namespace panel {

void PaintLimitMarks(RgbImage& face, const LimitMarks& marks);

}  // namespace panel
