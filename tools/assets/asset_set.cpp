#include "tools/assets/asset_set.h"

#include <algorithm>
#include <stdexcept>

#include "tools/assets/dial_faces.h"
#include "tools/assets/glyph_grid.h"
#include "tools/assets/icon.h"
#include "tools/assets/image_files.h"
#include "tools/assets/needles.h"
#include "tools/assets/overlays.h"

namespace panel::assets {

AssetFonts::AssetFonts()
    : bold(PANEL_FONT_SANS_BOLD), regular(PANEL_FONT_SANS), mono(PANEL_FONT_MONO_BOLD) {}

RgbImage DrawTextureAsset(TextureAsset asset, const AssetFonts& fonts) {
  switch (asset) {
    case TextureAsset::NeedleMask: return DrawNeedleMask(NeedleShape::Main, fonts.bold);
    case TextureAsset::Needle: return DrawNeedlePicture(NeedleShape::Main, fonts.bold);
    case TextureAsset::SpoolNeedleMask: return DrawNeedleMask(NeedleShape::Nl, fonts.bold);
    case TextureAsset::NlNeedle: return DrawNeedlePicture(NeedleShape::Nl, fonts.bold);
    case TextureAsset::NhNeedle: return DrawNeedlePicture(NeedleShape::Nh, fonts.bold);
    case TextureAsset::SetPositionTexture: return DrawOverlay(OverlayKind::SetPosition, fonts.bold);
    case TextureAsset::SetSizeTexture: return DrawOverlay(OverlayKind::SetSize, fonts.bold);
    case TextureAsset::GlyphTexture: return DrawGlyphGrid(fonts.mono);
    case TextureAsset::TorqueFace:
    case TextureAsset::PropellerFace:
    case TextureAsset::IttFace:
    case TextureAsset::NhNlFace: break;
  }
  const auto& faces = DialFaces();
  const auto face = std::find_if(faces.begin(), faces.end(),
                                 [asset](const DialFace& f) { return f.asset == asset; });
  if (face == faces.end()) throw std::logic_error("no drawing for this texture");
  return DrawDialFace(*face, fonts.bold, fonts.regular);
}

void WriteAssets(const std::filesystem::path& folder, const AssetFonts& fonts) {
  for (TextureAsset asset : kTextureAssets) {
    WriteFile((folder / AssetFileName(asset)).string(),
              EncodeBmp(DrawTextureAsset(asset, fonts)));
  }
  for (const DialFace& face : DialFaces()) {
    WriteFile((folder / PlainFaceFileName(face.row)).string(),
              EncodeBmp(DrawDialFace(face, fonts.bold, fonts.regular, FaceMarks::Plain)));
  }
  WriteFile((folder / kIconFileName).string(), EncodeIcon(IconPictures()));
}

}  // namespace panel::assets
