// Draws the panel's pictures into a folder:
//   panel-asset-generator <folder> [--contact-sheet <file.png>] [--icon-pngs <folder>]
//                         [--web-icons <folder>]
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <map>
#include <string>

#include "tools/assets/asset_set.h"
#include "tools/assets/contact_sheet.h"
#include "tools/assets/icon.h"

int main(int argc, char** argv) {
  std::map<std::string, std::string> extras;
  for (int i = 2; i + 1 < argc; i += 2) extras[argv[i]] = argv[i + 1];
  const bool known = std::all_of(extras.begin(), extras.end(), [](const auto& extra) {
    return extra.first == "--contact-sheet" || extra.first == "--icon-pngs" || extra.first == "--web-icons";
  });
  if (argc < 2 || argc % 2 != 0 || !known) {
    std::fprintf(stderr,
                 "usage: %s <folder> [--contact-sheet <file.png>] [--icon-pngs <folder>] [--web-icons <folder>]\n",
                 argv[0]);
    return 2;
  }
  try {
    const std::filesystem::path folder = argv[1];
    std::filesystem::create_directories(folder);
    const panel::assets::AssetFonts fonts;
    panel::assets::WriteAssets(folder, fonts);
    if (extras.contains("--contact-sheet")) panel::assets::WriteContactSheet(folder, extras["--contact-sheet"], fonts);
    if (extras.contains("--icon-pngs")) panel::assets::WriteIconPngs(extras["--icon-pngs"]);
    if (extras.contains("--web-icons")) panel::assets::WriteWebIcons(extras["--web-icons"]);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
    return 1;
  }
  return 0;
}
