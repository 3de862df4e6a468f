// A picture file anyone may replace: any bytes, read as the panel reads its
// pictures. Property: a decoded picture has the pixels its size announces.
// Headers that announce more than a million pixels are skipped: the decoder
// handles them as it does smaller ones, but each costs a huge allocation,
// which would slow the search a hundredfold.
#include <cstdlib>
#include <string>

#include "render/bmp_image.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

long long Field(const std::uint8_t* at, int bytes) {
  long long value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | at[i];
  return bytes == 4 ? static_cast<std::int32_t>(value) : value;
}

// Width times height from the file header and the info header after it
// (the 12-byte OS/2 one has 16-bit sizes), or 0 when the input is shorter.
long long AnnouncedPixels(const std::uint8_t* data, std::size_t size) {
  if (size < 26) return 0;
  const int bytes = Field(data + 14, 4) == 12 ? 2 : 4;
  return std::llabs(Field(data + 18, bytes)) * std::llabs(Field(data + 18 + bytes, bytes));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (AnnouncedPixels(data, size) > 1'000'000) return 0;
  const std::string file = panel::fuzz::ScratchFile("Torque.txr", panel::fuzz::AsText(data, size));
  const auto image = panel::LoadBitmapFile(file.c_str());
  if (image) {
    const std::size_t expected = static_cast<std::size_t>(image->width) * static_cast<std::size_t>(image->height) * 3;
    panel::fuzz::Check(image->width > 0 && image->height > 0 && image->pixels.size() == expected,
                       "pixels of a decoded picture", std::to_string(expected), std::to_string(image->pixels.size()));
  }
  return 0;
}
