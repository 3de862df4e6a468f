// One PNG that shows every asset: three panel frames composed from the
// asset files (engines off, cruise, take-off with the set-position overlay)
// and each picture on its own with its file name, for people to look at.
#pragma once

#include <filesystem>

#include "tools/assets/asset_set.h"

namespace panel::assets {

// Reads the assets from folder (as WriteAssets left them) and writes the
// sheet to png. Raises std::runtime_error on failure.
void WriteContactSheet(const std::filesystem::path& folder, const std::filesystem::path& png,
                       const AssetFonts& fonts);

}  // namespace panel::assets
