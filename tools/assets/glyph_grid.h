// The glyph grid of the readouts ("lcd.bmp"): seven-segment digits and
// signs, font letters for the rest, light on black.
#pragma once

#include "render/bmp_image.h"
#include "tools/assets/font.h"

namespace panel::assets {

inline constexpr int kGlyphGridSize = 512;

// Where the digits' light pixels lie inside a cell, as fractions of the
// cell's width and height (top = 0); the faces put their readout windows
// around this box.
struct CellBox {
  double left;
  double top;
  double right;
  double bottom;
};
inline constexpr CellBox kDigitBox{2.0 / 32, 4.0 / 32, 17.0 / 32, 28.0 / 32};

// letters: the font of every character that is not a digit or sign.
RgbImage DrawGlyphGrid(const Font& letters);

}  // namespace panel::assets
