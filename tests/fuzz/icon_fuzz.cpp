// The icon file beside the program: any bytes, loaded as the window layer
// loads a window class's icon, then released.
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "win32_api.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string file = panel::fuzz::ScratchFile("plane2.ico", panel::fuzz::AsText(data, size));
  const HANDLE icon = LoadImageA(nullptr, file.c_str(), IMAGE_ICON, 0, 0, LR_LOADFROMFILE | LR_DEFAULTSIZE);
  if (icon != nullptr) {
    panel::fuzz::Check(DestroyIcon(static_cast<HICON>(icon)) == TRUE, "a loaded icon is released", "TRUE", "FALSE");
  }
  return 0;
}
