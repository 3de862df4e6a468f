// The generated glyph grid: digits in the cells the readouts take them
// from, and every glyph within the part of its cell that does not overlap
// the next character.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "render/panel_math.h"
#include "tests/render/asset_probe.h"

namespace panel::test {
namespace {

constexpr int kLight = 64;

struct Cell {
  const RgbImage* grid;
  int left;  // pixels, from the picture's left
  int top;   // pixels, from the picture's top
  int size;

  // Brightness of pixel (x, y) of the cell, y from the cell's top.
  int At(int x, int y) const {
    const std::uint8_t* p = PixelAt(*grid, left + x, grid->height - 1 - (top + y));
    return std::max({p[0], p[1], p[2]});
  }
};

Cell CellOf(const RgbImage& grid, unsigned char code) {
  const GlyphCell cell = *GlyphCellOf(code);
  const int size = grid.width / kGlyphGridCells;
  return {&grid, cell.column * size, cell.row * size, size};
}

struct InkBox {
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
  bool Empty() const { return right < 0; }
};

InkBox InkOf(const Cell& cell) {
  InkBox box;
  for (int y = 0; y < cell.size; ++y) {
    for (int x = 0; x < cell.size; ++x) {
      if (cell.At(x, y) < kLight) continue;
      box.left = std::min(box.left, x);
      box.right = std::max(box.right, x);
      box.top = std::min(box.top, y);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

// Reads a seven-segment digit by looking at the middle of each segment's
// place in box (the extent of the digit 8).
int ReadDigit(const Cell& cell, const InkBox& box) {
  const double w = box.right - box.left;
  const double h = box.bottom - box.top;
  struct Place {
    double x;
    double y;
  };
  // a, b, c, d, e, f, g
  const Place places[7] = {{0.5, 0.03}, {0.95, 0.27}, {0.95, 0.73}, {0.5, 0.97},
                           {0.05, 0.73}, {0.05, 0.27}, {0.5, 0.5}};
  int lit = 0;
  for (int s = 0; s < 7; ++s) {
    const int x = box.left + static_cast<int>(places[s].x * w + 0.5);
    const int y = box.top + static_cast<int>(places[s].y * h + 0.5);
    if (cell.At(x, y) >= 128) lit |= 1 << s;
  }
  constexpr int kPatterns[10] = {0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
  for (int digit = 0; digit < 10; ++digit) {
    if (kPatterns[digit] == lit) return digit;
  }
  return -1;
}

TEST(GlyphGridTest, DigitsSitInTheirCells) {
  const RgbImage grid = LoadAsset(TextureAsset::GlyphTexture);
  ASSERT_EQ(grid.width, grid.height);
  ASSERT_EQ(grid.width % kGlyphGridCells, 0);
  const InkBox eight = InkOf(CellOf(grid, '8'));
  ASSERT_FALSE(eight.Empty());
  for (char digit = '0'; digit <= '9'; ++digit) {
    EXPECT_EQ(ReadDigit(CellOf(grid, static_cast<unsigned char>(digit)), eight), digit - '0')
        << "cell of '" << digit << "'";
  }
}

TEST(GlyphGridTest, EveryGlyphKeepsToTheLeftOfItsCell) {
  const RgbImage grid = LoadAsset(TextureAsset::GlyphTexture);
  const int size = grid.width / kGlyphGridCells;
  const double limit = size * kGlyphInkFraction;
  for (int code = 32; code <= 255; ++code) {
    const InkBox ink = InkOf(CellOf(grid, static_cast<unsigned char>(code)));
    if (ink.Empty()) continue;
    EXPECT_LT(ink.right + 1, limit) << "code " << code << " reaches pixel " << ink.right;
  }
  // Rows 14 and 15 are never used; anything there would be a misplaced glyph.
  for (int y = 14 * size; y < grid.height; ++y) {
    for (int x = 0; x < grid.width; ++x) {
      ASSERT_LT(PixelAt(grid, x, grid.height - 1 - y)[1], kLight) << x << ", " << y;
    }
  }
}

TEST(GlyphGridTest, PrintableCharactersHaveGlyphsAndSpaceIsEmpty) {
  const RgbImage grid = LoadAsset(TextureAsset::GlyphTexture);
  EXPECT_TRUE(InkOf(CellOf(grid, ' ')).Empty());
  for (int code = 33; code <= 126; ++code) {
    EXPECT_FALSE(InkOf(CellOf(grid, static_cast<unsigned char>(code))).Empty())
        << "code " << code << " '" << static_cast<char>(code) << "'";
  }
  // The separators sit low, the minus in the middle.
  const InkBox point = InkOf(CellOf(grid, '.'));
  const InkBox minus = InkOf(CellOf(grid, '-'));
  const InkBox eight = InkOf(CellOf(grid, '8'));
  EXPECT_GT(point.top, (eight.top + eight.bottom) / 2);
  EXPECT_NEAR((minus.top + minus.bottom) / 2.0, (eight.top + eight.bottom) / 2.0, 2);
}

}  // namespace
}  // namespace panel::test
