#include "tools/assets/overlays.h"

#include <cmath>

#include "render/panel_math.h"
#include "tools/assets/canvas.h"

namespace panel::assets {

namespace {

constexpr double kStroke = 0.04;
constexpr double kHead = 0.11;

// An arrow along a line from (x0, y0) to its head at (x1, y1); with
// bothEnds, a head at (x0, y0) too.
void AddArrow(cairo_t* cr, double x0, double y0, double x1, double y1, bool bothEnds) {
  const double angle = std::atan2(y1 - y0, x1 - x0);
  const double spread = 0.5;
  const double back = kHead * std::cos(spread);
  const double dx = back * std::cos(angle);
  const double dy = back * std::sin(angle);
  cairo_move_to(cr, bothEnds ? x0 + dx : x0, bothEnds ? y0 + dy : y0);
  cairo_line_to(cr, x1 - dx, y1 - dy);
  cairo_stroke(cr);
  auto head = [cr, spread](double x, double y, double a) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x - kHead * std::cos(a - spread), y - kHead * std::sin(a - spread));
    cairo_line_to(cr, x - kHead * std::cos(a + spread), y - kHead * std::sin(a + spread));
    cairo_close_path(cr);
    cairo_fill(cr);
  };
  head(x1, y1, angle);
  if (bothEnds) head(x0, y0, angle + std::acos(-1.0));
}

}  // namespace

RgbImage DrawOverlay(OverlayKind kind, const Font& bold) {
  // Work in dial-plane units: the overlay lies a little in front of the
  // dials, so its square looks larger by the ratio of the depths.
  Surface surface = NewSurface(kOverlaySize, kOverlaySize);
  Context context = NewCentredContext(surface.get(), kDialPlaneZ / kOverlayPlaneZ);
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);

  // The label runs along the line where the propeller and ITT rows meet,
  // the one free band between the middle dials; the arrows stand in the
  // free strip between the columns and at the ends of the label.
  const double gapY = -(DialRowY(DialRow::Propeller) + DialRowY(DialRow::Itt)) / 2;
  const bool position = kind == OverlayKind::SetPosition;
  const char* label = position ? "SET POSITION" : "SET SIZE";
  constexpr double kLabelSize = 0.105;
  const double labelHalf = bold.Width(label) * kLabelSize / 2;

  cairo_set_source_rgb(cr, 0.95, 0.95, 0.95);
  bold.AddCentredText(cr, label, 0, gapY + 0.729 * kLabelSize / 2, kLabelSize);
  cairo_fill(cr);

  cairo_set_line_width(cr, kStroke);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  const double vertical0 = 0.13;
  const double vertical1 = 0.62;
  const double horizontal0 = labelHalf + 0.06;
  const double horizontal1 = labelHalf + 0.36;
  // Moving shows four ways to go, sizing stretches in height and width.
  const bool stretch = !position;
  AddArrow(cr, 0, gapY - vertical0, 0, gapY - vertical1, stretch);
  AddArrow(cr, 0, gapY + vertical0, 0, gapY + vertical1, stretch);
  AddArrow(cr, -horizontal0, gapY, -horizontal1, gapY, stretch);
  AddArrow(cr, horizontal0, gapY, horizontal1, gapY, stretch);
  return ToRgbImage(surface.get());
}

}  // namespace panel::assets
