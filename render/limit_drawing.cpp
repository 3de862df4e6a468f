#include "render/limit_drawing.h"

#include <cmath>
#include <numbers>
#include <string>

#include "render/dial_marks.h"
#include "render/glyph_font.h"
#include "win32_api.h"

namespace panel {

namespace {

// Arcs are drawn as strips of at most this many degrees per step.
constexpr double kArcStep = 2.0;
// The start limit's mark: the outer part of a radial, beyond the arcs.
constexpr double kStartMarkInnerRadius = kBandInnerRadius;
// The inverse field around a readout's glyphs, in the text plane.
constexpr double kFieldMargin = 0.04;
constexpr double kFieldBottom = 0.06;
constexpr double kFieldTop = 0.46;

void Colour(Rgb rgb) {
  glColor3f(static_cast<float>(rgb.r), static_cast<float>(rgb.g), static_cast<float>(rgb.b));
}

// The point at radius r in the direction of a needle at angle degrees.
void Vertex(double r, double angle) {
  const double a = angle * std::numbers::pi / 180;
  glVertex2f(static_cast<float>(-r * std::cos(a)), static_cast<float>(r * std::sin(a)));
}

void Arc(const LimitArc& arc) {
  const int steps = std::max(1, static_cast<int>(std::ceil((arc.to - arc.from) / kArcStep)));
  Colour(MarkRgb(arc.colour));
  glBegin(GL_TRIANGLE_STRIP);
  for (int i = 0; i <= steps; ++i) {
    const double angle = arc.from + (arc.to - arc.from) * i / steps;
    Vertex(kBandInnerRadius, angle);
    Vertex(kBandOuterRadius, angle);
  }
  glEnd();
}

void Radial(const LimitRadial& radial) {
  const double inner = radial.start ? kStartMarkInnerRadius : kRadialInnerRadius;
  // A bar of the radial's width, its sides parallel to the radial.
  const double a = radial.angle * std::numbers::pi / 180;
  const double ux = -std::cos(a), uy = std::sin(a);  // along the radial
  const double px = -uy * kRadialWidth / 2, py = ux * kRadialWidth / 2;
  Colour(kRedRgb);
  glBegin(GL_QUADS);
  glVertex2f(static_cast<float>(ux * inner - px), static_cast<float>(uy * inner - py));
  glVertex2f(static_cast<float>(ux * kRadialOuterRadius - px), static_cast<float>(uy * kRadialOuterRadius - py));
  glVertex2f(static_cast<float>(ux * kRadialOuterRadius + px), static_cast<float>(uy * kRadialOuterRadius + py));
  glVertex2f(static_cast<float>(ux * inner + px), static_cast<float>(uy * inner + py));
  glEnd();
}

}  // namespace

void DrawLimitMarks(const LimitMarks& marks) {
  glDisable(GL_TEXTURE_2D);
  glBlendFunc(GL_ONE, GL_ONE);
  for (const LimitArc& arc : marks.arcs) Arc(arc);
  for (const LimitRadial& radial : marks.radials) Radial(radial);
  glEnable(GL_TEXTURE_2D);
  glColor3f(1.0f, 1.0f, 1.0f);
}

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
  glBegin(GL_QUADS);
  glVertex2f(left, bottom);
  glVertex2f(right, bottom);
  glVertex2f(right, top);
  glVertex2f(left, top);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  // The glyphs take their light out of the field.
  glColor3f(1.0f, 1.0f, 1.0f);
  glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
  PrintText(readout.text, readout.x, readout.y);
  glBlendFunc(GL_ONE, GL_ONE);
}

}  // namespace panel
