// The panel's picture files, in the order in which they are loaded, with the
// texture each becomes. The files lie in the current directory; all are
// Windows bitmaps whatever their extension.
#pragma once

#include <array>

#include "render/panel_math.h"

namespace panel {

enum class TextureAsset {
  TorqueFace,          // "Torque.txr": face of both torque dials
  NeedleMask,          // "ago2_mask.txr": mask of the torque, propeller and ITT needles
  Needle,              // "ago2.txr": needle of the torque, propeller and ITT dials
  PropellerFace,       // "PropRPM.txr"
  NhNlFace,            // "NHNL.txr"
  SpoolNeedleMask,     // "agoL_mask.txr": mask of both needles of the NH/NL dials
  NlNeedle,            // "agoL.txr"
  IttFace,             // "ITT.txr"
  SetPositionTexture,  // "setpos.bmp": overlay of the set-position mode
  SetSizeTexture,      // "setsize.bmp": overlay of the set-size mode
  NhNeedle,            // "agoH.txr"
  GlyphTexture,        // "lcd.bmp": glyph grid of the readouts
};

inline constexpr int kTextureAssetCount = 12;

// All textures in load order.
extern const std::array<TextureAsset, kTextureAssetCount> kTextureAssets;

// The file name of a texture's picture.
const char* AssetFileName(TextureAsset asset);

// Each row's face without its fixed bands and red limit mark
// ("TorquePlain.txr", "PropRPMPlain.txr", "ITTPlain.txr", "NHNLPlain.txr"):
// drawn under an aircraft's own limits.
const char* PlainFaceFileName(DialRow row);

// The window icon beside the pictures.
inline constexpr const char* kIconFileName = "plane2.ico";

}  // namespace panel
