// Draws the panel's pictures into a folder:
//   panel-asset-generator <folder> [--contact-sheet <file.png>]
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "tools/assets/asset_set.h"
#include "tools/assets/contact_sheet.h"

int main(int argc, char** argv) {
  const bool sheet = argc == 4 && std::string(argv[2]) == "--contact-sheet";
  if (argc != 2 && !sheet) {
    std::fprintf(stderr, "usage: %s <folder> [--contact-sheet <file.png>]\n", argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const panel::assets::AssetFonts fonts;
    panel::assets::WriteAssets(folder, fonts);
    if (sheet) panel::assets::WriteContactSheet(folder, argv[3], fonts);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
