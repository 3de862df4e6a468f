// The readouts' bitmap font: a 16 x 16 grid of glyph cells in "lcd.bmp",
// code c (32..255) in column (c-32) mod 16 and row (c-32) div 16 from the top.
#pragma once

#include <string_view>

namespace panel {

// Draws text (8-bit codes; codes below 32 draw nothing and do not advance)
// as one 0.52 x 0.52 quad per character in the text plane z = -22, the first
// glyph's lower-left corner at (x, y), the pen advancing 0.32 per character.
// Leaves the modelview matrix at the final pen position and the glyph
// texture bound; uses colour, blending and depth test as the caller left them.
void PrintText(std::string_view text, float x, float y);

}  // namespace panel
