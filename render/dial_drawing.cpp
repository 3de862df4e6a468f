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

void DrawDial(const DialRowTextures& dial, Column column, float angle) {
  const DialSquare at = PanelSquare(DialAt(dial.row, column));
  glLoadIdentity();
  glTranslatef(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(kDialPlaneZ));
  if (dial.face) {
    glBindTexture(GL_TEXTURE_2D, PanelTextures[*dial.face]);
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

void DrawRow(const DialRowTextures& dial, float angle1, float angle2) {
  DrawDial(dial, Column::Left, angle1);
  DrawDial(dial, Column::Right, angle2);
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

void DrawOneDial(Dial dial, float angle, std::optional<float> nlAngle) {
  static constexpr const DialRowTextures* kRows[] = {&kTorqueRow, &kPropellerRow, &kIttRow, &kNhNlRow};
  const Column column = ColumnOf(dial);
  DrawDial(*kRows[static_cast<int>(RowOf(dial))], column, angle);
  if (nlAngle) DrawDial(kNlNeedles, column, *nlAngle);
}

void DrawTorqueRow(float angle1, float angle2) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawRow(kTorqueRow, angle1, angle2);
}

void DrawPropellerRow(float angle1, float angle2) { DrawRow(kPropellerRow, angle1, angle2); }
void DrawIttRow(float angle1, float angle2) { DrawRow(kIttRow, angle1, angle2); }
void DrawNhNlRow(float angle1, float angle2) { DrawRow(kNhNlRow, angle1, angle2); }
void DrawNlNeedles(float angle1, float angle2) { DrawRow(kNlNeedles, angle1, angle2); }

}  // namespace panel
