#include "render/panel_textures.h"

#include <optional>

#include "render/bmp_image.h"
#include "render/limit_face.h"
#include "win32_api.h"

namespace panel {

PanelTexturesRecord PanelTextures;

namespace {

// The faces under an aircraft's marks, by row: made only for a panel that
// shows limits, each again when its marks change.
struct LimitFaces {
  std::array<unsigned, 4> names{};
  std::array<std::optional<LimitMarks>, 4> marks;
};
LimitFaces Limited;

// The upload order after the torque face, which decides whether there are textures at all.
constexpr std::array<TextureAsset, kTextureAssetCount - 1> kUploadOrderAfterTorque{
    TextureAsset::NeedleMask,      TextureAsset::Needle,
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

void UploadTextures() {
  PanelTextures = PanelTexturesRecord{};
  Limited = LimitFaces{};
  // One picture in memory at a time: its buffers are reused by the next one
  // instead of being mapped afresh, which keeps a placement step quick.
  if (const auto torque = LoadBitmapFile(AssetFileName(TextureAsset::TorqueFace))) {
    PanelTextures[TextureAsset::TorqueFace] = Upload(*torque);
    for (TextureAsset asset : kUploadOrderAfterTorque) {
      if (const auto image = LoadBitmapFile(AssetFileName(asset))) PanelTextures[asset] = Upload(*image);
    }
  }
}

unsigned LimitFaceTexture(DialRow row, TextureAsset face, const LimitMarks& marks) {
  const auto i = static_cast<std::size_t>(row);
  if (Limited.marks[i] == marks) return Limited.names[i];
  Limited.marks[i] = marks;
  std::optional<RgbImage> image = LoadBitmapFile(PlainFaceFileName(row));
  if (!image) image = LoadBitmapFile(AssetFileName(face));
  if (!image) return Limited.names[i] = 0;
  PaintLimitMarks(*image, marks);
  if (Limited.names[i] != 0) glDeleteTextures(1, &Limited.names[i]);
  Limited.names[i] = Upload(*image);
  return Limited.names[i];
}

}  // namespace panel
