#include "app/panel_icon.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "render/texture_assets.h"

namespace panel {

namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

IconHandle LoadPanelIcon() {
  const std::string path = std::filesystem::absolute(kIconFileName).string();
  {
    // Opened first for the system's reason when it cannot be.
    errno = 0;
    const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
      throw EFOpenError("Cannot open file \"" + path + "\". " + std::generic_category().message(errno));
    }
  }
  IconHandle icon(static_cast<HICON>(
      LoadImageA(nullptr, path.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE)));
  if (!icon) throw EInvalidGraphic("Icon image is not valid: \"" + path + "\"");
  return icon;
}

}  // namespace panel
