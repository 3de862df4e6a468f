// BMP files for tests: uncompressed 24-bit, written the way the panel's
// pictures are stored, or top row first.
#pragma once

#include <cstdint>
#include <string>

#include "render/bmp_image.h"

namespace panel::test {

// The bytes of a 24-bit BMP of the picture (rows padded to 4 bytes). With
// topDown the top row is stored first and the height is negative.
std::string BmpFile(const RgbImage& image, bool topDown = false);

// A width x height BMP filled with one colour.
std::string SolidBmpFile(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace panel::test
