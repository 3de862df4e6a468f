#include "render/limit_face.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "render/dial_marks.h"

namespace panel {

namespace {

// Samples per pixel along each axis, for the marks' smoothed edges.
constexpr int kSamples = 4;
// The start limit's mark: the outer part of a radial, beyond the arcs.
constexpr double kStartMarkInnerRadius = kBandInnerRadius;

// A needle's angle for the direction (x, y) from the centre, in the dials'
// range: from 210 up to 570 degrees (the scales run from 325 to 570).
double AngleOf(double x, double y) {
  double a = std::atan2(y, -x) * 180 / std::numbers::pi;
  if (a < 0) a += 360;
  return a < 210 ? a + 360 : a;
}

bool OnArc(const LimitArc& arc, double r, double angle) {
  return r >= kBandInnerRadius && r <= kBandOuterRadius && angle >= arc.from && angle <= arc.to;
}

// A line through the centre at a needle angle: its direction.
struct Direction {
  double ux = 0;
  double uy = 0;
};

Direction DirectionOf(double angle) {
  const double a = angle * std::numbers::pi / 180;
  return {-std::cos(a), std::sin(a)};
}

double Along(Direction u, double x, double y) { return x * u.ux + y * u.uy; }
double Across(Direction u, double x, double y) { return std::abs(x * u.uy - y * u.ux); }

// A mark with the directions of its edges worked out once.
struct ArcShape {
  const LimitArc& arc;
  Direction from, to;
};

struct RadialShape {
  Direction u;
  double inner = 0;
};

RadialShape ShapeOf(const LimitRadial& radial) {
  return {DirectionOf(radial.angle), radial.start ? kStartMarkInnerRadius : kRadialInnerRadius};
}

bool OnRadial(const RadialShape& radial, double x, double y) {
  const double along = Along(radial.u, x, y);
  return Across(radial.u, x, y) <= kRadialWidth / 2 && along >= radial.inner && along <= kRadialOuterRadius;
}

// Whether an edge of a mark passes within reach of (x, y): a pixel no edge
// comes near lies wholly inside or outside the mark, so its centre decides
// it as every sample would, and only the pixels on an edge are sampled.
// An arc's ends are taken as whole lines through the centre: that only
// samples more.
bool EdgeNear(const ArcShape& arc, double x, double y, double r, double reach) {
  return std::abs(r - kBandInnerRadius) <= reach || std::abs(r - kBandOuterRadius) <= reach ||
         Across(arc.from, x, y) <= reach || Across(arc.to, x, y) <= reach;
}

bool EdgeNear(const RadialShape& radial, double x, double y, double reach) {
  const double along = Along(radial.u, x, y);
  return std::abs(Across(radial.u, x, y) - kRadialWidth / 2) <= reach || std::abs(along - radial.inner) <= reach ||
         std::abs(along - kRadialOuterRadius) <= reach;
}

void Add(std::uint8_t* pixel, Rgb colour, double coverage) {
  const double channels[3] = {colour.r, colour.g, colour.b};
  for (int c = 0; c < 3; ++c) {
    pixel[c] = static_cast<std::uint8_t>(std::min(255.0, pixel[c] + std::round(coverage * channels[c] * 255)));
  }
}

}  // namespace

void PaintLimitMarks(RgbImage& face, const LimitMarks& marks) {
  if (face.width <= 0 || face.height <= 0) return;
  const double half = face.width / 2.0;
  // Half a pixel's diagonal: no sample lies farther from the pixel's centre.
  const double reach = 0.5 * std::hypot(1 / half, 2.0 / face.height);
  std::vector<ArcShape> arcs;
  for (const LimitArc& arc : marks.arcs) arcs.push_back({arc, DirectionOf(arc.from), DirectionOf(arc.to)});
  std::vector<RadialShape> radials;
  for (const LimitRadial& radial : marks.radials) radials.push_back(ShapeOf(radial));
  for (int py = 0; py < face.height; ++py) {
    for (int px = 0; px < face.width; ++px) {
      const double cx = (px + 0.5) / half - 1, cy = (py + 0.5) * 2.0 / face.height - 1;
      const double r = std::hypot(cx, cy);
      // Only the ring the marks lie in.
      if (r < kRadialInnerRadius - 0.01 || r > kRadialOuterRadius + 0.01) continue;
      std::uint8_t* pixel = face.pixels.data() + (static_cast<std::size_t>(py) * face.width + px) * 3;
      const auto coverage = [&](auto&& on) {
        int hits = 0;
        for (int sy = 0; sy < kSamples; ++sy) {
          for (int sx = 0; sx < kSamples; ++sx) {
            const double x = (px + (sx + 0.5) / kSamples) / half - 1;
            const double y = (py + (sy + 0.5) / kSamples) * 2.0 / face.height - 1;
            hits += on(x, y);
          }
        }
        return static_cast<double>(hits) / (kSamples * kSamples);
      };
      const double angle = AngleOf(cx, cy);
      for (const ArcShape& shape : arcs) {
        const LimitArc& arc = shape.arc;
        const double c =
            EdgeNear(shape, cx, cy, r, reach)
                ? coverage([&](double x, double y) { return OnArc(arc, std::hypot(x, y), AngleOf(x, y)); })
                : OnArc(arc, r, angle);
        if (c > 0) Add(pixel, MarkRgb(arc.colour), c);
      }
      for (const RadialShape& radial : radials) {
        const double c = EdgeNear(radial, cx, cy, reach)
                             ? coverage([&](double x, double y) { return OnRadial(radial, x, y); })
                             : OnRadial(radial, cx, cy);
        if (c > 0) Add(pixel, kRedRgb, c);
      }
    }
  }
}

}  // namespace panel
