#include "tools/assets/needles.h"

#include <numbers>
#include <vector>

#include "render/panel_math.h"
#include "tools/assets/canvas.h"
#include "tools/assets/palette.h"

namespace panel::assets {

namespace {

// Half-width of the needle at a distance along it (negative: the tail
// behind the pivot), in face half-widths.
struct Station {
  double along;
  double halfWidth;
};

constexpr double kHubRadius = 0.078;
constexpr double kDiscAlong = 0.50;
constexpr double kDiscRadius = 0.066;
constexpr Colour kLetterColour{0.04, 0.04, 0.05};

struct Shape {
  std::vector<Station> stations;  // from the tail to the tip, the tip's half-width 0
  Colour colour;
  char discLetter;                // 0: no disc
};

const Shape& ShapeOf(NeedleShape shape) {
  static const Shape main{
      {{-0.20, 0.022}, {-0.17, 0.034}, {0.0, 0.030}, {0.60, 0.0155}, {0.78, 0.010}, {0.835, 0}},
      kMarkWhite, 0};
  // NH contains NL everywhere (see needles.h).
  static const Shape nh{
      {{-0.20, 0.022}, {-0.17, 0.034}, {0.0, 0.032}, {0.60, 0.0175}, {0.78, 0.011}, {0.835, 0}},
      kMarkWhite, 'H'};
  static const Shape nl{
      {{-0.20, 0.022}, {-0.17, 0.034}, {0.0, 0.030}, {0.56, 0.0150}, {0.64, 0}}, kNlCyan, 'L'};
  switch (shape) {
    case NeedleShape::Main: return main;
    case NeedleShape::Nh: return nh;
    case NeedleShape::Nl: return nl;
  }
  return main;
}

// The outline of the pointer; it points along -x (left).
void AddPointer(cairo_t* cr, const Shape& shape) {
  for (const Station& s : shape.stations) cairo_line_to(cr, -s.along, -s.halfWidth);
  for (auto s = shape.stations.rbegin(); s != shape.stations.rend(); ++s) {
    cairo_line_to(cr, -s->along, s->halfWidth);
  }
  cairo_close_path(cr);
}

void AddCircle(cairo_t* cr, double x, double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x, 0, radius, 0, 2 * std::numbers::pi);
}

// Draws the needle in its colours on a transparent surface.
Surface DrawNeedle(const Shape& shape, const Font& bold) {
  Surface surface = NewSurface(kNeedleSize, kNeedleSize);
  Context context = NewCentredContext(surface.get(), kNeedleHalfSize);
  cairo_t* cr = context.get();

  // Pointer and disc filled apart: their outlines turn opposite ways.
  SetColour(cr, shape.colour);
  AddPointer(cr, shape);
  cairo_fill(cr);
  if (shape.discLetter != 0) {
    AddCircle(cr, -kDiscAlong, kDiscRadius);
    cairo_fill(cr);
  }
  if (shape.discLetter != 0) {
    SetColour(cr, kLetterColour);
    const double size = 0.105;
    cairo_save(cr);
    // Upright when the needle points straight up, as a pilot reads it.
    cairo_translate(cr, -kDiscAlong, 0);
    cairo_rotate(cr, -std::numbers::pi / 2);
    bold.AddCentredText(cr, std::string(1, shape.discLetter), 0, 0.729 * size / 2, size);
    cairo_fill(cr);
    cairo_restore(cr);
  }

  // Hub cap: dark, with a lighter rim and a screw head.
  Pattern hub(cairo_pattern_create_radial(-0.02, -0.025, 0.005, 0, 0, kHubRadius));
  cairo_pattern_add_color_stop_rgb(hub.get(), 0, 0.42, 0.43, 0.45);
  cairo_pattern_add_color_stop_rgb(hub.get(), 1, 0.10, 0.10, 0.11);
  cairo_set_source(cr, hub.get());
  AddCircle(cr, 0, kHubRadius);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.55, 0.56, 0.58);
  cairo_set_line_width(cr, 0.01);
  AddCircle(cr, 0, kHubRadius - 0.005);
  cairo_stroke(cr);
  cairo_set_source_rgb(cr, 0.05, 0.05, 0.05);
  AddCircle(cr, 0, 0.018);
  cairo_fill(cr);
  return surface;
}

}  // namespace

double NeedleTipRadius(NeedleShape shape) { return ShapeOf(shape).stations.back().along; }

RgbImage DrawNeedlePicture(NeedleShape shape, const Font& bold) {
  return ToRgbImage(DrawNeedle(ShapeOf(shape), bold).get());
}

RgbImage DrawNeedleMask(NeedleShape shape, const Font& bold) {
  return ToMaskImage(DrawNeedle(ShapeOf(shape), bold).get());
}

}  // namespace panel::assets
