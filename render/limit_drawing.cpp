#include "render/limit_drawing.h"

#include <string>
#include <vector>

#include "render/dial_marks.h"
#include "render/glyph_font.h"
#include "win32_api.h"

namespace panel {

namespace {

// The inverse field around a readout's glyphs, in the text plane.
constexpr double kFieldMargin = 0.04;
constexpr double kFieldBottom = 0.06;
constexpr double kFieldTop = 0.46;

void Colour(Rgb rgb) {
  glColor3f(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b));
}

void Strip(const float* xy, std::size_t count) {
  glBegin(GL_TRIANGLE_STRIP);
  for (std::size_t i = 0; i + 1 < count; i += 2) glVertex2f(xy[i], xy[i + 1]);
  glEnd();
}

}  // namespace

void PrintReadout(const Readout& readout, ReadoutLook look) {
  if (!look.inverse) {
    Colour(ReadoutRgb(look.colour));
    PrintText(readout.text, readout.x, readout.y);
    glColor3f(1.0f, 1.0f, 1.0f);
    return;
  }
  const auto left = static_cast<float>(readout.x - kFieldMargin);
  const auto right = static_cast<float>(readout.x + kGlyphAdvance * static_cast<double>(readout.text.size()) +
                                        kFieldMargin);
  const auto bottom = static_cast<float>(readout.y + kFieldBottom);
  const auto top = static_cast<float>(readout.y + kFieldTop);
  glLoadIdentity();
  glTranslatef(0.0f, 0.0f, static_cast<float>(kTextPlaneZ));
  glDisable(GL_TEXTURE_2D);
  Colour(ReadoutRgb(look.colour));
  const float field[] = {left, bottom, right, bottom, left, top, right, top};
  Strip(field, 8);
  glEnable(GL_TEXTURE_2D);
  // The glyphs take their light out of the field.
  glColor3f(1.0f, 1.0f, 1.0f);
  glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
  PrintText(readout.text, readout.x, readout.y);
  glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace panel
