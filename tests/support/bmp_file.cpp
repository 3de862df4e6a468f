#include "tests/support/bmp_file.h"

namespace panel::test {

namespace {

void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

std::string BmpFile(const RgbImage& image, bool topDown) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t pixelBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  const std::int32_t storedHeight = topDown ? -image.height : image.height;
  std::string out = "BM";
  PutLittleEndian(out, 54 + pixelBytes, 4);  // file size
  PutLittleEndian(out, 0, 4);                // reserved
  PutLittleEndian(out, 54, 4);               // pixel data offset
  PutLittleEndian(out, 40, 4);               // BITMAPINFOHEADER
  PutLittleEndian(out, static_cast<std::uint32_t>(image.width), 4);
  PutLittleEndian(out, static_cast<std::uint32_t>(storedHeight), 4);
  PutLittleEndian(out, 1, 2);   // planes
  PutLittleEndian(out, 24, 2);  // bits per pixel
  PutLittleEndian(out, 0, 4);   // no compression
  PutLittleEndian(out, pixelBytes, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 2835, 4);
  PutLittleEndian(out, 0, 4);
  PutLittleEndian(out, 0, 4);
  for (int stored = 0; stored < image.height; ++stored) {
    const int y = topDown ? image.height - 1 - stored : stored;
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = PixelAt(image, x, y);
      out.push_back(static_cast<char>(p[2]));
      out.push_back(static_cast<char>(p[1]));
      out.push_back(static_cast<char>(p[0]));
    }
    out.append(rowBytes - static_cast<std::uint32_t>(image.width) * 3, '\0');
  }
  return out;
}

std::string SolidBmpFile(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  RgbImage image;
  image.width = width;
  image.height = height;
  for (int i = 0; i < width * height; ++i) image.pixels.insert(image.pixels.end(), {r, g, b});
  return BmpFile(image);
}

}  // namespace panel::test
