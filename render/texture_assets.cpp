#include "render/texture_assets.h"

namespace panel {

const std::array<TextureAsset, kTextureAssetCount> kTextureAssets = {
    TextureAsset::TorqueFace,      TextureAsset::NeedleMask,         TextureAsset::Needle,
    TextureAsset::PropellerFace,   TextureAsset::NhNlFace,           TextureAsset::SpoolNeedleMask,
    TextureAsset::NlNeedle,        TextureAsset::IttFace,            TextureAsset::SetPositionTexture,
    TextureAsset::SetSizeTexture,  TextureAsset::NhNeedle,           TextureAsset::GlyphTexture,
};

const char* AssetFileName(TextureAsset asset) {
  switch (asset) {
    case TextureAsset::TorqueFace: return "Torque.txr";
    case TextureAsset::NeedleMask: return "ago2_mask.txr";
    case TextureAsset::Needle: return "ago2.txr";
    case TextureAsset::PropellerFace: return "PropRPM.txr";
    case TextureAsset::NhNlFace: return "NHNL.txr";
    case TextureAsset::SpoolNeedleMask: return "agoL_mask.txr";
    case TextureAsset::NlNeedle: return "agoL.txr";
    case TextureAsset::IttFace: return "ITT.txr";
    case TextureAsset::SetPositionTexture: return "setpos.bmp";
    case TextureAsset::SetSizeTexture: return "setsize.bmp";
    case TextureAsset::NhNeedle: return "agoH.txr";
    case TextureAsset::GlyphTexture: return "lcd.bmp";
  }
  return "";
}

const char* PlainFaceFileName(DialRow row) {
  switch (row) {
    case DialRow::Torque: return "TorquePlain.txr";
    case DialRow::Propeller: return "PropRPMPlain.txr";
    case DialRow::Itt: return "ITTPlain.txr";
    case DialRow::NhNl: return "NHNLPlain.txr";
  }
  return "";
}

}  // namespace panel
