// The twelve pictures of the panel as GL textures. Loaded anew into every new
// GL context; the previous set goes with its destroyed context.
#pragma once

#include <array>

#include "render/dial_limits.h"
#include "render/texture_assets.h"

namespace panel {

// GL texture names by picture; 0 where no texture was made (binding 0 draws
// untextured quads in the current colour).
class PanelTexturesRecord {
 public:
  unsigned operator[](TextureAsset asset) const { return names_[static_cast<std::size_t>(asset)]; }
  unsigned& operator[](TextureAsset asset) { return names_[static_cast<std::size_t>(asset)]; }

 private:
  std::array<unsigned, kTextureAssetCount> names_{};
};

extern PanelTexturesRecord PanelTextures;

// Loads all twelve files from the current directory (LoadBitmapFile) and
// uploads each as a GL texture (3 components, GL_RGB bytes, linear filters,
// no mipmaps) with the panel's context current. Without "Torque.txr" no
// texture is made at all; any other missing or undecodable file leaves just
// its own texture 0. Nothing is reported.
void UploadTextures();

// A row's face under an aircraft's marks: its plain face (PlainFaceFileName;
// the face with its fixed marks when that is missing) with marks painted in
// (PaintLimitMarks), as a texture of the current context. Made again only
// when the marks change (once per row and context otherwise); 0 when
// neither picture can be read.
unsigned LimitFaceTexture(DialRow row, TextureAsset face, const LimitMarks& marks);

}  // namespace panel
