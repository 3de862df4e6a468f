// The window icon ("plane2.ico"): a twin turboprop seen from above on a
// rounded dark-blue tile, in 16 x 16 and 32 x 32.
#pragma once

#include <array>
#include <filesystem>
#include <vector>

#include "tools/assets/image_files.h"

namespace panel::assets {

RgbaImage DrawIcon(int size);

// The icon file's pictures, smallest first.
std::vector<RgbaImage> IconPictures();

// The same icon as PNG files for desktops, in the icon theme's layout:
// <folder>/<N>x<N>/apps/engine-panel.png for each size. Raises
// std::runtime_error when a file cannot be written.
inline constexpr std::array kIconPngSizes{16, 32, 48, 64, 128, 256};
void WriteIconPngs(const std::filesystem::path& folder);

// The same icon for the web page's manifest and home screens:
// <folder>/icon-<N>.png for each size. Raises std::runtime_error when a file
// cannot be written.
inline constexpr std::array kWebIconSizes{192, 512};
void WriteWebIcons(const std::filesystem::path& folder);

}  // namespace panel::assets
