// The file formats the generator writes: 24-bit Windows bitmaps and icons.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "render/bmp_image.h"

namespace panel::assets {

// A picture with straight (not premultiplied) alpha: R, G, B, A a pixel,
// rows bottom-up.
struct RgbaImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// An uncompressed 24-bit BMP: rows bottom-up, each padded to 4 bytes.
std::string EncodeBmp(const RgbImage& image);

// An icon file with one 32-bit BMP entry per picture (each at most 256 wide
// and high), each with its AND mask: a pixel is transparent there when its
// alpha is under half.
std::string EncodeIcon(const std::vector<RgbaImage>& images);

// Writes bytes to path, replacing the file; raises std::runtime_error when
// the file cannot be written completely.
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace panel::assets
