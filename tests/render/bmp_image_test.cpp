#include "render/bmp_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/bmp_file.h"
#include "tests/support/temp_folder.h"

namespace panel::test {
namespace {

// A 3 x 2 picture; topDown stores the top row first (negative height).
// Pixel (x, y from the bottom) has R = 10 x + 1, G = 100 + y, B = 200.
std::string ThreeByTwoBmp(bool topDown) {
  RgbImage image;
  image.width = 3;
  image.height = 2;
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      image.pixels.insert(image.pixels.end(), {static_cast<std::uint8_t>(10 * x + 1),
                                               static_cast<std::uint8_t>(100 + y), std::uint8_t{200}});
    }
  }
  return BmpFile(image, topDown);
}

void ExpectThreeByTwo(const std::optional<RgbImage>& image) {
  ASSERT_TRUE(image.has_value());
  ASSERT_EQ(image->width, 3);
  ASSERT_EQ(image->height, 2);
  ASSERT_EQ(image->pixels.size(), 18u);
  for (int y = 0; y < 2; ++y) {
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = PixelAt(*image, x, y);
      EXPECT_EQ(p[0], 10 * x + 1) << "x " << x << " y " << y;
      EXPECT_EQ(p[1], 100 + y) << "x " << x << " y " << y;
      EXPECT_EQ(p[2], 200) << "x " << x << " y " << y;
    }
  }
}

TEST(LoadBitmapFileTest, GivesRowsFromTheBottomWhateverTheStoredOrder) {
  TempFolder folder;
  folder.Write("up.txr", ThreeByTwoBmp(false));
  folder.Write("down.bmp", ThreeByTwoBmp(true));
  ExpectThreeByTwo(LoadBitmapFile("up.txr"));
  ExpectThreeByTwo(LoadBitmapFile("down.bmp"));
}

TEST(LoadBitmapFileTest, GivesNothingForFilesItCannotUse) {
  TempFolder folder;
  const std::string good = ThreeByTwoBmp(false);
  folder.Write("short.txr", good.substr(0, good.size() - 4));
  folder.Write("header-only.txr", good.substr(0, 54));
  folder.Write("empty.txr", "");
  // A valid PNG header and chunk: not a bitmap, so refused like any other format.
  folder.Write("picture.txr", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0",
                                          29));
  folder.Write("text.txr", "BM but not really a bitmap");
  // A folder where a picture should be counts as a missing picture.
  std::filesystem::create_directory(folder.File("Torque.txr"));
  for (const char* name :
       {"short.txr", "header-only.txr", "empty.txr", "picture.txr", "text.txr", "missing.txr", "Torque.txr"}) {
    EXPECT_FALSE(LoadBitmapFile(name).has_value()) << name;
  }
}

TEST(LoadBitmapFileTest, GivesNothingForNoName) {
  EXPECT_FALSE(LoadBitmapFile(nullptr).has_value());
  EXPECT_FALSE(LoadBitmapFile("").has_value());
}

}  // namespace
}  // namespace panel::test
