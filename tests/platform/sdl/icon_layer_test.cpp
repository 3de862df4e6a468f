// The picture our layer hands the window manager for an icon file: the
// largest image, with its transparency.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "icons.h"
#include "tests/support/icon_file.h"
#include "tests/support/temp_folder.h"
#include "win32_api.h"

namespace {

using panel::test::IconFile;
using panel::test::TempFolder;

Uint32 PixelAt(SDL_Surface* surface, int x, int y) {
  SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
  const Uint32 pixel = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
  SDL_FreeSurface(argb);
  return pixel;
}

TEST(LayerIconPicture, LargestImageWithItsTransparency) {
  const struct {
    const char* name;
    std::string file;
    int size;
    Uint32 colour;
  } cases[] = {
      {"16 then 32", IconFile({{16, 0xFF102030, true}, {32, 0xFF405060, true}}), 32, 0xFF405060},
      {"32 then 16", IconFile({{32, 0xFF405060, true}, {16, 0xFF102030, true}}), 32, 0xFF405060},
      {"one 24", IconFile({{24, 0xFF708090, true}}), 24, 0xFF708090},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    folder.Write("icon.ico", c.file);
    const std::string path = folder.File("icon.ico").string();
    HICON icon = static_cast<HICON>(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE));
    ASSERT_NE(icon, nullptr) << c.name;
    SDL_Surface* picture = IconPicture(icon);
    ASSERT_NE(picture, nullptr) << c.name;
    EXPECT_EQ(picture->w, c.size) << c.name;
    EXPECT_EQ(picture->h, c.size) << c.name;
    EXPECT_EQ(PixelAt(picture, 1, 1), c.colour) << c.name;
    EXPECT_EQ(PixelAt(picture, 0, c.size - 1) >> 24, 0u) << c.name << ": the transparent corner";
    DestroyIcon(icon);
  }
}

TEST(LayerIconPicture, DirectoryBeyondTheFileGivesNoIcon) {
  TempFolder folder;
  std::string file = IconFile({{16, 0xFF102030, false}, {32, 0xFF405060, false}});
  file.resize(file.size() - 100);  // the 32 x 32 image cut short
  folder.Write("cut.ico", file);
  const std::string path = folder.File("cut.ico").string();
  EXPECT_EQ(LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE), nullptr);
}

}  // namespace
