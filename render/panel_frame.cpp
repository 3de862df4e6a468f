#include "render/panel_frame.h"

#include "render/dial_drawing.h"
#include "render/dial_readings.h"
#include "render/glyph_font.h"
#include "render/limit_drawing.h"
#include "render/panel_math.h"
#include "render/panel_textures.h"
#include "render/viewport.h"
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

IttUnit IttUnitOf(const LimitsShown* limits) { return limits ? limits->limits.ittUnit : IttUnit::PanelScale; }

// Without limits the text in the colour already set, as ever.
void Print(const Readout& readout, const LimitsShown* limits, Dial dial) {
  if (limits) {
    PrintReadout(readout, limits->looks[static_cast<int>(dial)]);
  } else {
    PrintText(readout.text, readout.x, readout.y);
  }
}

}  // namespace

void DrawPanel(const EngineReadings& r, PlacementOverlays overlays, const LimitsShown* limits) {
  const char separator = UserDecimalSeparator();
  const IttUnit itt = IttUnitOf(limits);
  const auto shows = [&](Dial dial) { return WhatDialShows(r, dial, separator, itt); };

  const DialShows torque1 = shows(Dial::Torque1), torque2 = shows(Dial::Torque2);
  DrawTorqueRow(torque1.needle, torque2.needle, limits);
  if (overlays.setPosition) DrawOverlay(TextureAsset::SetPositionTexture);
  if (overlays.setSize) DrawOverlay(TextureAsset::SetSizeTexture);
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(torque1.readout, limits, Dial::Torque1);
  Print(torque2.readout, limits, Dial::Torque2);

  const DialShows propeller1 = shows(Dial::Propeller1), propeller2 = shows(Dial::Propeller2);
  DrawPropellerRow(propeller1.needle, propeller2.needle, limits);
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(propeller1.readout, limits, Dial::Propeller1);
  Print(propeller2.readout, limits, Dial::Propeller2);

  const DialShows itt1 = shows(Dial::Itt1), itt2 = shows(Dial::Itt2);
  DrawIttRow(itt1.needle, itt2.needle, limits);
  Print(itt1.readout, limits, Dial::Itt1);
  Print(itt2.readout, limits, Dial::Itt2);

  const DialShows spool1 = shows(Dial::NhNl1), spool2 = shows(Dial::NhNl2);
  DrawNhNlRow(spool1.needle, spool2.needle, limits);
  DrawNlNeedles(*spool1.nlNeedle, *spool2.nlNeedle);
  glColor3f(1.0f, 1.0f, 1.0f);
  Print(spool1.readout, limits, Dial::NhNl1);
  Print(spool2.readout, limits, Dial::NhNl2);
}

void DrawDialViews(const EngineReadings& r, const std::vector<DialView>& views, int width, int height,
                   const LimitsShown* limits) {
  const char separator = UserDecimalSeparator();
  const IttUnit itt = IttUnitOf(limits);
  glViewport(0, 0, width, height);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  for (const DialView& view : views) {
    glViewport(view.target.x, height - view.target.y - view.target.height, view.target.width, view.target.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glFrustum(view.frustum.left, view.frustum.right, view.frustum.bottom, view.frustum.top, kNearPlane, kFarPlane);
    glMatrixMode(GL_MODELVIEW);
    const DialShows shows = WhatDialShows(r, view.dial, separator, itt);
    glColor3f(1.0f, 1.0f, 1.0f);
    DrawOneDial(view.dial, shows.needle, shows.nlNeedle, limits);
    Print(shows.readout, limits, view.dial);
  }
  glViewport(0, 0, width, height);
}

void DimFrame(double brightness) {
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_DST_COLOR, GL_ZERO);
  const auto b = static_cast<float>(brightness);
  glColor3f(b, b, b);
  glBegin(GL_QUADS);
  glVertex2f(-1.0f, -1.0f);
  glVertex2f(1.0f, -1.0f);
  glVertex2f(1.0f, 1.0f);
  glVertex2f(-1.0f, 1.0f);
  glEnd();
  glColor3f(1.0f, 1.0f, 1.0f);
  glBlendFunc(GL_ONE, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
}

}  // namespace panel
