#include "tests/support/icon_file.h"

#include <cstdint>

namespace panel::test {

namespace {

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::uint32_t ImageBytes(std::uint32_t size) {
  const std::uint32_t maskRowBytes = (size + 31) / 32 * 4;  // 1 bit per pixel, rows padded to 32 bits
  return 40 + size * size * 4 + size * maskRowBytes;
}

}  // namespace

std::string IconFile(const std::vector<IconImage>& images) {
  std::string out;
  // Icon directory: reserved, type 1 (icon), image count.
  Put(out, 0, 2);
  Put(out, 1, 2);
  Put(out, static_cast<std::uint32_t>(images.size()), 2);
  std::uint32_t offset = static_cast<std::uint32_t>(6 + 16 * images.size());
  for (const IconImage& image : images) {
    // Directory entry: width, height, colours, reserved, planes, bits, bytes, offset.
    Put(out, image.size, 1);
    Put(out, image.size, 1);
    Put(out, 0, 1);
    Put(out, 0, 1);
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, ImageBytes(image.size), 4);
    Put(out, offset, 4);
    offset += ImageBytes(image.size);
  }
  for (const IconImage& image : images) {
    const std::uint32_t size = image.size;
    const std::uint32_t maskBytes = ImageBytes(size) - 40 - size * size * 4;
    // Bitmap header; the height counts the colour rows and the mask rows.
    Put(out, 40, 4);
    Put(out, size, 4);
    Put(out, 2 * size, 4);
    Put(out, 1, 2);
    Put(out, 32, 2);
    Put(out, 0, 4);
    Put(out, size * size * 4 + maskBytes, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    Put(out, 0, 4);
    // Rows bottom-up: the first pixel is the bottom-left one.
    for (std::uint32_t i = 0; i < size * size; ++i) Put(out, i == 0 && image.clearCorner ? 0 : image.argb, 4);
    // The mask says the same: a set bit is a transparent pixel.
    std::string mask(maskBytes, '\0');
    if (image.clearCorner) mask[0] = static_cast<char>(0x80);
    out += mask;
  }
  return out;
}

std::string SmallIconFile() { return IconFile({{16, 0xFF2080C0, false}}); }

}  // namespace panel::test
