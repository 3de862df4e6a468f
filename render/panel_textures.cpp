#include "render/panel_textures.h"

#include <optional>

#include "data/sim_link.h"
#include "render/bmp_image.h"
#include "win32_api.h"

namespace panel {

PanelTexturesRecord PanelTextures;

namespace {

constexpr std::array<TextureAsset, kTextureAssetCount> kUploadOrder{
    TextureAsset::TorqueFace,      TextureAsset::NeedleMask, TextureAsset::Needle,
    TextureAsset::PropellerFace,   TextureAsset::NhNlFace,   TextureAsset::IttFace,
    TextureAsset::SpoolNeedleMask, TextureAsset::NlNeedle,   TextureAsset::NhNeedle,
    TextureAsset::GlyphTexture,    TextureAsset::SetPositionTexture, TextureAsset::SetSizeTexture,
};

unsigned Upload(const RgbImage& image) {
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  // Rows are packed without padding, whatever the width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, 3, image.width, image.height, 0, GL_RGB, GL_UNSIGNED_BYTE,
               image.pixels.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  return name;
}

}  // namespace

int LoadTextures() {
  std::array<std::optional<RgbImage>, kTextureAssetCount> images;
  for (TextureAsset asset : kTextureAssets) {
    images[static_cast<std::size_t>(asset)] = LoadBitmapFile(AssetFileName(asset));
  }
  PanelTextures = PanelTexturesRecord{};
  if (images[static_cast<std::size_t>(TextureAsset::TorqueFace)]) {
    for (TextureAsset asset : kUploadOrder) {
      if (const auto& image = images[static_cast<std::size_t>(asset)]) PanelTextures[asset] = Upload(*image);
    }
  }
  OpenSimLink();
  return 0;
}

}  // namespace panel
