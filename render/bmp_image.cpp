#include "render/bmp_image.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_BMP
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
#define STBI_NO_FAILURE_STRINGS
#include <stb_image.h>

namespace panel {

namespace {

// The whole file in memory, read through stb's callbacks so that a decoder
// asking for bytes past the end is noticed: stb would otherwise fill the
// missing pixels with zeros and call the picture good.
struct FileBytes {
  std::vector<char> bytes;
  std::size_t position = 0;
  bool readPastEnd = false;
};

int ReadBytes(void* user, char* data, int size) {
  auto& file = *static_cast<FileBytes*>(user);
  const std::size_t left = file.bytes.size() - file.position;
  const std::size_t count = std::min(left, static_cast<std::size_t>(size));
  if (count == 0 && size > 0) file.readPastEnd = true;
  std::memcpy(data, file.bytes.data() + file.position, count);
  file.position += count;
  return static_cast<int>(count);
}

void SkipBytes(void* user, int n) {
  auto& file = *static_cast<FileBytes*>(user);
  const std::size_t left = file.bytes.size() - file.position;
  if (n > 0 && static_cast<std::size_t>(n) > left) {
    file.readPastEnd = true;
    file.position = file.bytes.size();
  } else {
    file.position = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(file.position) + n);
  }
}

int AtEnd(void* user) {
  const auto& file = *static_cast<FileBytes*>(user);
  return file.position >= file.bytes.size() ? 1 : 0;
}

struct StbFree {
  void operator()(stbi_uc* pixels) const { stbi_image_free(pixels); }
};

}  // namespace

std::optional<RgbImage> LoadBitmapFile(const char* name) {
  if (name == nullptr || *name == '\0') return std::nullopt;
  // A folder opens as a stream on Linux and claims an absurd size.
  std::error_code error;
  if (!std::filesystem::is_regular_file(name, error)) return std::nullopt;
  std::ifstream in(name, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // One read of the whole file: the window is rebuilt at every placement step.
  const std::streamoff size = in.tellg();
  if (size < 0) return std::nullopt;
  FileBytes file;
  file.bytes.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(file.bytes.data(), size)) return std::nullopt;

  const stbi_io_callbacks callbacks{ReadBytes, SkipBytes, AtEnd};
  int width = 0;
  int height = 0;
  int channels = 0;
  std::unique_ptr<stbi_uc, StbFree> decoded(
      stbi_load_from_callbacks(&callbacks, &file, &width, &height, &channels, 3));
  if (!decoded || file.readPastEnd || width <= 0 || height <= 0) return std::nullopt;

  // stb gives the top row first.
  RgbImage image;
  image.width = width;
  image.height = height;
  const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
  image.pixels.resize(rowBytes * static_cast<std::size_t>(height));
  for (int row = 0; row < height; ++row) {
    std::memcpy(image.pixels.data() + rowBytes * static_cast<std::size_t>(height - 1 - row),
                decoded.get() + rowBytes * static_cast<std::size_t>(row), rowBytes);
  }
  return image;
}

}  // namespace panel
