// Icons loaded from .ico files: the largest picture of the file, decoded by
// SDL_image with its transparency.
#include "icons.h"

#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

struct RwDeleter {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};
using RwPtr = std::unique_ptr<SDL_RWops, RwDeleter>;

constexpr std::size_t kHeaderSize = 6;
constexpr std::size_t kEntrySize = 16;

unsigned Word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | b[at + 1] << 8; }
std::uint32_t Long(const std::vector<std::uint8_t>& b, std::size_t at) {
  return Word(b, at) | static_cast<std::uint32_t>(Word(b, at + 2)) << 16;
}

std::vector<std::uint8_t> ReadAll(SDL_RWops* file) {
  std::vector<std::uint8_t> bytes;
  std::uint8_t chunk[4096];
  std::size_t got = 0;
  while ((got = SDL_RWread(file, chunk, 1, sizeof chunk)) > 0) bytes.insert(bytes.end(), chunk, chunk + got);
  return bytes;
}

// The file cut down to its largest picture (most pixels, then most bits per
// pixel): SDL_image alone takes the first of equal colour counts, so a window
// manager would get the 16 x 16 picture of a 16 + 32 icon and blur it.
// Empty when the directory does not fit in the file.
std::vector<std::uint8_t> LargestPictureOnly(const std::vector<std::uint8_t>& ico) {
  if (ico.size() < kHeaderSize) return {};
  const std::size_t count = Word(ico, 4);
  if (count == 0 || ico.size() < kHeaderSize + count * kEntrySize) return {};
  std::size_t best = 0;
  long bestPixels = -1;
  unsigned bestBits = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t e = kHeaderSize + i * kEntrySize;
    // A width or height byte of 0 stands for 256.
    const long pixels = long(ico[e] == 0 ? 256 : ico[e]) * long(ico[e + 1] == 0 ? 256 : ico[e + 1]);
    const unsigned bits = Word(ico, e + 6);
    if (pixels > bestPixels || (pixels == bestPixels && bits > bestBits)) {
      best = e;
      bestPixels = pixels;
      bestBits = bits;
    }
  }
  const std::uint32_t size = Long(ico, best + 8), offset = Long(ico, best + 12);
  if (offset > ico.size() || size > ico.size() - offset) return {};
  std::vector<std::uint8_t> one(ico.begin(), ico.begin() + kHeaderSize);
  one[4] = 1;
  one[5] = 0;
  one.insert(one.end(), ico.begin() + static_cast<std::ptrdiff_t>(best),
             ico.begin() + static_cast<std::ptrdiff_t>(best + 12));
  const std::uint32_t newOffset = kHeaderSize + kEntrySize;
  for (int i = 0; i < 4; ++i) one.push_back(static_cast<std::uint8_t>(newOffset >> (8 * i)));
  one.insert(one.end(), ico.begin() + offset, ico.begin() + offset + size);
  return one;
}

}  // namespace

SDL_Surface* IconPicture(HICON icon) {
  const LayerIcon* found = Layer().icons.Find(icon);
  return found == nullptr ? nullptr : found->picture.get();
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if (instance != nullptr || name == nullptr || type != IMAGE_ICON || (flags & LR_LOADFROMFILE) == 0) {
    return nullptr;
  }
  const RwPtr file(SDL_RWFromFile(name, "rb"));
  // Only a real .ico file, whatever else SDL_image could read.
  if (!file || !IMG_isICO(file.get())) return nullptr;
  const std::vector<std::uint8_t> picture = LargestPictureOnly(ReadAll(file.get()));
  if (picture.empty()) return nullptr;
  const RwPtr memory(SDL_RWFromConstMem(picture.data(), static_cast<int>(picture.size())));
  SdlSurfacePtr surface(memory ? IMG_LoadICO_RW(memory.get()) : nullptr);
  if (!surface) return nullptr;
  return Layer().icons.Add(std::make_unique<LayerIcon>(LayerIcon{std::move(surface)}));
}

BOOL DestroyIcon(HICON icon) { return Layer().icons.Remove(icon) ? TRUE : FALSE; }
