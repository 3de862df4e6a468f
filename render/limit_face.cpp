#include "render/limit_face.h"

#include <algorithm>
#include <cmath>
#include <numbers>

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

bool OnRadial(const LimitRadial& radial, double x, double y) {
  const double a = radial.angle * std::numbers::pi / 180;
  const double ux = -std::cos(a), uy = std::sin(a);
  const double along = x * ux + y * uy;
  const double across = std::abs(x * uy - y * ux);
  const double inner = radial.start ? kStartMarkInnerRadius : kRadialInnerRadius;
  return across <= kRadialWidth / 2 && along >= inner && along <= kRadialOuterRadius;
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
      for (const LimitArc& arc : marks.arcs) {
        const double c = coverage([&](double x, double y) { return OnArc(arc, std::hypot(x, y), AngleOf(x, y)); });
        if (c > 0) Add(pixel, MarkRgb(arc.colour), c);
      }
      for (const LimitRadial& radial : marks.radials) {
        const double c = coverage([&](double x, double y) { return OnRadial(radial, x, y); });
        if (c > 0) Add(pixel, kRedRgb, c);
      }
    }
  }
}

}  // namespace panel
