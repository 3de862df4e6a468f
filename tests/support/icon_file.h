// The bytes of icon files whose images are 32 bits per pixel, stored as
// bitmaps (not PNG), so that every icon reader takes them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace panel::test {

struct IconImage {
  std::uint32_t size;  // width and height, 1 to 255
  std::uint32_t argb;  // every pixel
  bool clearCorner;    // the bottom-left pixel transparent (alpha 0 and mask bit)
};

// The images in the order given.
std::string IconFile(const std::vector<IconImage>& images);
// One opaque 16 x 16 image.
std::string SmallIconFile();

}  // namespace panel::test
