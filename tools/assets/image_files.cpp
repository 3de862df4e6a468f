#include "tools/assets/image_files.h"

#include <fstream>
#include <stdexcept>

namespace panel::assets {

namespace {

void Put16(std::string& out, std::uint32_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

constexpr std::uint32_t kInfoHeaderSize = 40;
constexpr std::uint32_t kPixelsPerMetre = 2835;  // 72 dots an inch

// BITMAPINFOHEADER of an uncompressed picture.
void PutInfoHeader(std::string& out, std::int32_t width, std::int32_t height,
                   std::uint32_t bitsPerPixel, std::uint32_t imageBytes) {
  Put32(out, kInfoHeaderSize);
  Put32(out, static_cast<std::uint32_t>(width));
  Put32(out, static_cast<std::uint32_t>(height));
  Put16(out, 1);
  Put16(out, bitsPerPixel);
  Put32(out, 0);  // BI_RGB
  Put32(out, imageBytes);
  Put32(out, kPixelsPerMetre);
  Put32(out, kPixelsPerMetre);
  Put32(out, 0);
  Put32(out, 0);
}

}  // namespace

std::string EncodeBmp(const RgbImage& image) {
  const std::uint32_t rowBytes = (static_cast<std::uint32_t>(image.width) * 3 + 3) & ~3u;
  const std::uint32_t imageBytes = rowBytes * static_cast<std::uint32_t>(image.height);
  const std::uint32_t offset = 14 + kInfoHeaderSize;
  std::string out;
  out.reserve(offset + imageBytes);
  out += "BM";
  Put32(out, offset + imageBytes);
  Put32(out, 0);
  Put32(out, offset);
  PutInfoHeader(out, image.width, image.height, 24, imageBytes);
  for (int y = 0; y < image.height; ++y) {
    const std::size_t start = out.size();
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = PixelAt(image, x, y);
      out.push_back(static_cast<char>(p[2]));
      out.push_back(static_cast<char>(p[1]));
      out.push_back(static_cast<char>(p[0]));
    }
    out.append(start + rowBytes - out.size(), '\0');
  }
  return out;
}

std::string EncodeIcon(const std::vector<RgbaImage>& images) {
  std::vector<std::string> entries;
  for (const RgbaImage& image : images) {
    if (image.width <= 0 || image.width > 256 || image.height <= 0 || image.height > 256) {
      throw std::runtime_error("icon pictures are 1 to 256 pixels wide and high");
    }
    const std::uint32_t maskRowBytes = ((static_cast<std::uint32_t>(image.width) + 31) / 32) * 4;
    const std::uint32_t colourBytes = static_cast<std::uint32_t>(image.width * image.height * 4);
    const std::uint32_t maskBytes = maskRowBytes * static_cast<std::uint32_t>(image.height);
    std::string entry;
    // The height counts the colour picture and the mask together.
    PutInfoHeader(entry, image.width, image.height * 2, 32, colourBytes + maskBytes);
    for (std::size_t i = 0; i < image.pixels.size(); i += 4) {
      entry.push_back(static_cast<char>(image.pixels[i + 2]));
      entry.push_back(static_cast<char>(image.pixels[i + 1]));
      entry.push_back(static_cast<char>(image.pixels[i]));
      entry.push_back(static_cast<char>(image.pixels[i + 3]));
    }
    for (int y = 0; y < image.height; ++y) {
      std::string row(maskRowBytes, '\0');
      for (int x = 0; x < image.width; ++x) {
        const std::uint8_t alpha =
            image.pixels[(static_cast<std::size_t>(y) * image.width + x) * 4 + 3];
        if (alpha < 128) row[x / 8] = static_cast<char>(row[x / 8] | (0x80 >> (x % 8)));
      }
      entry += row;
    }
    entries.push_back(std::move(entry));
  }

  std::string out;
  Put16(out, 0);
  Put16(out, 1);  // icon
  Put16(out, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    out.push_back(static_cast<char>(images[i].width & 0xFF));  // 0 stands for 256
    out.push_back(static_cast<char>(images[i].height & 0xFF));
    out.push_back(0);  // no palette
    out.push_back(0);
    Put16(out, 1);
    Put16(out, 32);
    Put32(out, static_cast<std::uint32_t>(entries[i].size()));
    Put32(out, offset);
    offset += static_cast<std::uint32_t>(entries[i].size());
  }
  for (const std::string& entry : entries) out += entry;
  return out;
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace panel::assets
