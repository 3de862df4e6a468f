#include "tests/support/icon_file.h"

#include <cstdint>

namespace panel::test {

namespace {

void Put(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string SmallIconFile() {
  constexpr std::uint32_t size = 16;
  constexpr std::uint32_t pixelBytes = size * size * 4;
  constexpr std::uint32_t maskBytes = size * 4;  // 1 bit per pixel, rows padded to 32 bits
  constexpr std::uint32_t imageBytes = 40 + pixelBytes + maskBytes;

  std::string out;
  // Icon directory: reserved, type 1 (icon), one image.
  Put(out, 0, 2);
  Put(out, 1, 2);
  Put(out, 1, 2);
  // Directory entry: width, height, colours, reserved, planes, bits, bytes, offset.
  Put(out, size, 1);
  Put(out, size, 1);
  Put(out, 0, 1);
  Put(out, 0, 1);
  Put(out, 1, 2);
  Put(out, 32, 2);
  Put(out, imageBytes, 4);
  Put(out, 22, 4);
  // Bitmap header; the height counts the colour rows and the mask rows.
  Put(out, 40, 4);
  Put(out, size, 4);
  Put(out, 2 * size, 4);
  Put(out, 1, 2);
  Put(out, 32, 2);
  Put(out, 0, 4);
  Put(out, pixelBytes + maskBytes, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  Put(out, 0, 4);
  for (std::uint32_t i = 0; i < size * size; ++i) Put(out, 0xFF2080C0, 4);  // opaque blue-grey
  out.append(maskBytes, '\0');
  return out;
}

}  // namespace panel::test
