#include "render/panel_frame.h"

#include "render/dial_drawing.h"
#include "render/glyph_font.h"
#include "render/panel_math.h"
#include "render/panel_textures.h"
#include "runtime/decimal_separator.h"
#include "win32_api.h"

namespace panel {

namespace {

// A mode's picture in green, a 2 x 2 square in the middle of the panel just
// in front of the dials, added onto what is drawn.
void DrawOverlay(TextureAsset picture) {
  glLoadIdentity();
  glColor3f(0.0f, 1.0f, 0.0f);
  glTranslatef(0.0f, 0.0f, static_cast<float>(kOverlayPlaneZ));
  glBindTexture(GL_TEXTURE_2D, PanelTextures[picture]);
  TexturedSquare(1.0);
}

void Print(const Readout& readout) { PrintText(readout.text, readout.x, readout.y); }

}  // namespace

void DrawPanel(const EngineReadings& r, PlacementOverlays overlays) {
  const char separator = UserDecimalSeparator();

  DrawTorqueRow(TorqueNeedleAngle(r.Torque1), TorqueNeedleAngle(r.Torque2));
  if (overlays.setPosition) DrawOverlay(TextureAsset::SetPositionTexture);
  if (overlays.setSize) DrawOverlay(TextureAsset::SetSizeTexture);
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(TorqueReadout(r.Torque1, Column::Left, separator));
  Print(TorqueReadout(r.Torque2, Column::Right, separator));

  DrawPropellerRow(PropellerNeedleAngle(r.PropRPM1), PropellerNeedleAngle(r.PropRPM2));
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(PropellerReadout(r.PropRPM1, Column::Left, separator));
  Print(PropellerReadout(r.PropRPM2, Column::Right, separator));

  DrawIttRow(IttNeedleAngle(r.ITT1), IttNeedleAngle(r.ITT2));
  Print(IttReadout(r.ITT1, Column::Left));
  Print(IttReadout(r.ITT2, Column::Right));

  DrawNhNlRow(SpoolNeedleAngle(r.NH1), SpoolNeedleAngle(r.NH2));
  DrawNlNeedles(SpoolNeedleAngle(r.NL1), SpoolNeedleAngle(r.NL2));
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(NhReadout(r.NH1, Column::Left, separator));
  Print(NhReadout(r.NH2, Column::Right, separator));
}

}  // namespace panel
