// The asset files as files: the formats the panel and the window system
// read, and the same bytes on every run.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "render/texture_assets.h"
#include "tests/render/asset_probe.h"
#include "tests/support/temp_folder.h"
#include "tools/assets/asset_set.h"
#include "tools/assets/image_files.h"

namespace panel::test {
namespace {

// Checks the asset files at the level of their bytes. ReadAll takes in a whole file, and Get16 and
// Get32 read little-endian fields at fixed offsets in it. Neither getter checks bounds, so the
// tests assert a minimum size first. The files in PANEL_ASSET_DIR are held against the expected
// header fields and against fresh runs of the generator. A file that cannot be opened reads as an
// empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts at the highest byte and shifts down to the lowest, so 28 00 00 00 in hex gives 40. The
// cast to unsigned stops bytes from 0x80 up from being sign-extended over the others.
std::uint32_t Get32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

std::uint16_t Get16(const std::string& bytes, std::size_t at) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(bytes[at]) |
                                    (static_cast<std::uint8_t>(bytes[at + 1]) << 8));
}

// A power of two shares no bit with its predecessor: 64 & 63 is 0, but 48 & 47 is 32. Zero would
// pass that test, hence n > 0.
bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

TEST(AssetFilesTest, TexturesAre24BitBitmapsOfPowerOfTwoSizes) {
  for (TextureAsset asset : kTextureAssets) {
    const std::string bytes = ReadAll(std::filesystem::path(PANEL_ASSET_DIR) / AssetFileName(asset));
    // 54 bytes are the 14-byte file header and the 40-byte info header, which covers the field
    // read at 28, the bits per pixel.
    ASSERT_GE(bytes.size(), 54u) << AssetFileName(asset);
    EXPECT_EQ(bytes.substr(0, 2), "BM") << AssetFileName(asset);
    EXPECT_EQ(Get16(bytes, 28), 24) << AssetFileName(asset);
    const RgbImage image = LoadAsset(asset);
    EXPECT_TRUE(IsPowerOfTwo(image.width) && IsPowerOfTwo(image.height))
        << AssetFileName(asset) << " is " << image.width << " x " << image.height;
  }
}

TEST(AssetFilesTest, BmpWriterRoundTripsPaddedRows) {
  RgbImage image;
  image.width = 3;  // 9 bytes a row: 3 bytes of padding
  image.height = 2;
  // The largest value is 17 * 13 = 221, so none wraps and all 18 differ; swapped channels or rows
  // would show.
  for (int i = 0; i < 18; ++i) image.pixels.push_back(static_cast<std::uint8_t>(i * 13));
  TempFolder folder;
  assets::WriteFile(folder.File("x.bmp").string(), assets::EncodeBmp(image));
  const auto decoded = LoadBitmapFile("x.bmp");
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->width, 3);
  EXPECT_EQ(decoded->height, 2);
  EXPECT_EQ(decoded->pixels, image.pixels);
}

TEST(AssetFilesTest, IconHoldsSixteenAndThirtyTwoPixelBitmapsWithMasks) {
  const std::string ico = ReadAll(std::filesystem::path(PANEL_ASSET_DIR) / kIconFileName);
  ASSERT_GE(ico.size(), 6u + 2 * 16);
  EXPECT_EQ(Get16(ico, 0), 0);
  EXPECT_EQ(Get16(ico, 2), 1);
  ASSERT_EQ(Get16(ico, 4), 2);
  // Where the next image must start. It runs 38, then 38 + 1128 = 1166, then 1166 + 4264 = 5430,
  // which must be the file size.
  std::size_t end = 6 + 2 * 16;
  const int sizes[2] = {16, 32};
  for (int i = 0; i < 2; ++i) {
    const std::size_t entry = 6 + 16 * static_cast<std::size_t>(i);
    const int size = sizes[i];
    EXPECT_EQ(static_cast<std::uint8_t>(ico[entry]), size);
    EXPECT_EQ(static_cast<std::uint8_t>(ico[entry + 1]), size);
    const std::uint32_t bytes = Get32(ico, entry + 8);
    const std::uint32_t offset = Get32(ico, entry + 12);
    EXPECT_EQ(offset, end) << "entry " << i;
    // Header, 32-bit colours, then a 1-bit mask with rows padded to 4 bytes.
    const std::uint32_t maskRow = ((size + 31) / 32) * 4;
    // For 16 pixels a mask row is 4 bytes, giving 40 + 1024 + 64 = 1128; for 32 it is 40 + 4096 +
    // 128 = 4264.
    EXPECT_EQ(bytes, 40u + size * size * 4 + maskRow * size) << "entry " << i;
    ASSERT_LE(offset + 40, ico.size());
    EXPECT_EQ(Get32(ico, offset), 40u);
    EXPECT_EQ(static_cast<int>(Get32(ico, offset + 4)), size);
    // The height in an icon's bitmap header counts the colour rows and the mask rows together.
    EXPECT_EQ(static_cast<int>(Get32(ico, offset + 8)), 2 * size);
    EXPECT_EQ(Get16(ico, offset + 14), 32);
    end = offset + bytes;
  }
  EXPECT_EQ(end, ico.size());
}

TEST(AssetFilesTest, GeneratorGivesTheSameBytesEveryRun) {
  const assets::AssetFonts fonts;
  TempFolder first;
  assets::WriteAssets(first.Path(), fonts);
  TempFolder second;
  assets::WriteAssets(second.Path(), fonts);
  std::vector<std::string> names;
  for (TextureAsset asset : kTextureAssets) names.push_back(AssetFileName(asset));
  names.push_back(kIconFileName);
  for (const std::string& name : names) {
    const std::string bytes = ReadAll(first.File(name));
    // Two missing files would both read as empty and compare equal.
    ASSERT_FALSE(bytes.empty()) << name;
    EXPECT_TRUE(bytes == ReadAll(second.File(name))) << name << " differs between runs";
    EXPECT_TRUE(bytes == ReadAll(std::filesystem::path(PANEL_ASSET_DIR) / name))
        << name << " differs from the build's";
  }
}

}  // namespace
}  // namespace panel::test
