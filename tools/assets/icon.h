// The window icon ("plane2.ico"): a twin turboprop seen from above on a
// rounded dark-blue tile, in 16 x 16 and 32 x 32.
#pragma once

#include <vector>

#include "tools/assets/image_files.h"

namespace panel::assets {

RgbaImage DrawIcon(int size);

// The icon file's pictures, smallest first.
std::vector<RgbaImage> IconPictures();

}  // namespace panel::assets
