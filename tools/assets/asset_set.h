// The complete set of pictures the panel ships with, drawn from code: the
// same bytes on every run and machine (fonts are pinned by path, and
// nothing depends on time, randomness or the environment).
#pragma once

#include <filesystem>
#include <string>

#include "render/bmp_image.h"
#include "render/texture_assets.h"
#include "tools/assets/font.h"

namespace panel::assets {

// The pinned fonts the pictures are lettered with. Raises
// std::runtime_error when one cannot be read.
struct AssetFonts {
  AssetFonts();
  Font bold;     // numerals, legends, labels
  Font regular;  // units
  Font mono;     // the glyph grid's letters
};

RgbImage DrawTextureAsset(TextureAsset asset, const AssetFonts& fonts);

// Writes the twelve texture files and the icon file into folder, which must
// exist; files of the same names are replaced. Raises std::runtime_error
// when a file cannot be written.
void WriteAssets(const std::filesystem::path& folder, const AssetFonts& fonts);

}  // namespace panel::assets
