// Icons loaded from .ico files (SDL_image reads them).
#include "icons.h"

#include <SDL_image.h>

#include <memory>

namespace {

struct RwDeleter {
  void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

}  // namespace

SDL_Surface* IconPicture(HICON icon) {
  const LayerIcon* found = Layer().icons.Find(icon);
  return found == nullptr ? nullptr : found->picture.get();
}

HANDLE LoadImageA(HINSTANCE instance, LPCSTR name, UINT type, int, int, UINT flags) {
  if (instance != nullptr || name == nullptr || type != IMAGE_ICON || (flags & LR_LOADFROMFILE) == 0) {
    return nullptr;
  }
  const std::unique_ptr<SDL_RWops, RwDeleter> file(SDL_RWFromFile(name, "rb"));
  // Only a real .ico file, whatever else SDL_image could read.
  if (!file || !IMG_isICO(file.get())) return nullptr;
  SdlSurfacePtr picture(IMG_LoadICO_RW(file.get()));
  if (!picture) return nullptr;
  return Layer().icons.Add(std::make_unique<LayerIcon>(LayerIcon{std::move(picture)}));
}

BOOL DestroyIcon(HICON icon) { return Layer().icons.Remove(icon) ? TRUE : FALSE; }
