// Decoded pictures and the reader of the panel's picture files (Windows BMP,
// whatever the file's extension).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace panel {

// A decoded picture: height rows of width pixels, 3 bytes a pixel (R, G, B),
// rows from the bottom of the picture upwards, as a BMP file stores them and
// as GL takes them (texture t = 0 is the bottom row).
struct RgbImage {
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::vector<std::uint8_t> pixels;
};

// The first byte (R) of pixel x of row y, rows counted from the bottom.
// x and y must lie inside the picture.
inline const std::uint8_t* PixelAt(const RgbImage& image, int x, int y) {
  return image.pixels.data() +
         (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
          static_cast<std::size_t>(x)) * 3;
}

// Reads the BMP file of that name (relative names from the current
// directory). Returns nothing, without touching the file system, for a null
// or empty name; nothing when it is no regular file (a folder, say) or cannot
// be opened; nothing when it is not a BMP the decoder knows (other formats
// are refused even when they are valid pictures), or when it ends before the
// pixels its header announces.
// Any alpha channel is dropped.
std::optional<RgbImage> LoadBitmapFile(const char* name);

}  // namespace panel
