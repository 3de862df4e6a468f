#include "render/dial_drawing.h"

#include <optional>

#include "render/panel_math.h"
#include "render/panel_textures.h"
#include "win32_api.h"

namespace panel {

namespace {

struct DialRowTextures {
  DialRow row;
  std::optional<TextureAsset> face;  // none: needles only
  TextureAsset mask;
  TextureAsset needle;
};

constexpr DialRowTextures kTorqueRow{DialRow::Torque, TextureAsset::TorqueFace, TextureAsset::NeedleMask,
                                     TextureAsset::Needle};
constexpr DialRowTextures kPropellerRow{DialRow::Propeller, TextureAsset::PropellerFace,
                                        TextureAsset::NeedleMask, TextureAsset::Needle};
constexpr DialRowTextures kIttRow{DialRow::Itt, TextureAsset::IttFace, TextureAsset::NeedleMask,
                                  TextureAsset::Needle};
constexpr DialRowTextures kNhNlRow{DialRow::NhNl, TextureAsset::NhNlFace, TextureAsset::SpoolNeedleMask,
                                   TextureAsset::NhNeedle};
constexpr DialRowTextures kNlNeedles{DialRow::NhNl, std::nullopt, TextureAsset::SpoolNeedleMask,
                                     TextureAsset::NlNeedle};

void DrawDial(const DialRowTextures& dial, Column column, float angle, const LimitsShown* limits) {
  const DialSquare at = PanelSquare(DialAt(dial.row, column));
  glLoadIdentity();
  glTranslatef(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(kDialPlaneZ));
  if (dial.face) {
    const unsigned limited =
        limits ? LimitFaceTexture(dial.row, *dial.face, limits->marks[static_cast<int>(dial.row)]) : 0;
    glBindTexture(GL_TEXTURE_2D, limited ? limited : PanelTextures[*dial.face]);
    TexturedSquare(kFaceHalfSize);
  }
  // Cut the needle's silhouette out of what is drawn...
  glEnable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  glBindTexture(GL_TEXTURE_2D, PanelTextures[dial.mask]);
  glRotatef(-angle, 0.0f, 0.0f, 1.0f);
  TexturedSquare(kNeedleHalfSize);
  // ...and fill it with the needle picture.
  glBlendFunc(GL_ONE, GL_ONE);
  glBindTexture(GL_TEXTURE_2D, PanelTextures[dial.needle]);
  TexturedSquare(kNeedleHalfSize);
}

void DrawRow(const DialRowTextures& dial, float angle1, float angle2, const LimitsShown* limits = nullptr) {
  DrawDial(dial, Column::Left, angle1, limits);
  DrawDial(dial, Column::Right, angle2, limits);
}

}  // namespace

void TexturedSquare(double halfSize) {
  const auto half = static_cast<float>(halfSize);
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-half, -half);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(half, -half);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(half, half);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-half, half);
  glEnd();
}

void DrawOneDial(Dial dial, float angle, std::optional<float> nlAngle, const LimitsShown* limits) {
  static constexpr const DialRowTextures* kRows[] = {&kTorqueRow, &kPropellerRow, &kIttRow, &kNhNlRow};
  const Column column = ColumnOf(dial);
  DrawDial(*kRows[static_cast<int>(RowOf(dial))], column, angle, limits);
  if (nlAngle) DrawDial(kNlNeedles, column, *nlAngle, nullptr);
}

void DrawTorqueRow(float angle1, float angle2, const LimitsShown* limits) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawRow(kTorqueRow, angle1, angle2, limits);
}

void DrawPropellerRow(float angle1, float angle2, const LimitsShown* limits) {
  DrawRow(kPropellerRow, angle1, angle2, limits);
}
void DrawIttRow(float angle1, float angle2, const LimitsShown* limits) { DrawRow(kIttRow, angle1, angle2, limits); }
void DrawNhNlRow(float angle1, float angle2, const LimitsShown* limits) { DrawRow(kNhNlRow, angle1, angle2, limits); }
void DrawNlNeedles(float angle1, float angle2) { DrawRow(kNlNeedles, angle1, angle2); }

}  // namespace panel
