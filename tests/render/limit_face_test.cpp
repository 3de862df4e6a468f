#include "render/limit_face.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "render/dial_marks.h"

namespace panel::test {
namespace {

constexpr int kSize = 512;

RgbImage Dark() { return {kSize, kSize, std::vector<std::uint8_t>(kSize * kSize * 3, 10)}; }

// The pixel at radius r (face half-widths) in the direction of a needle at angle.
const std::uint8_t* At(const RgbImage& image, double angle, double r) {
  const double a = angle * std::numbers::pi / 180;
  const int x = static_cast<int>((-r * std::cos(a) + 1) * kSize / 2);
  const int y = static_cast<int>((r * std::sin(a) + 1) * kSize / 2);
  return PixelAt(image, x, y);
}

std::string Text(const std::uint8_t* p) {
  return std::to_string(p[0]) + ", " + std::to_string(p[1]) + ", " + std::to_string(p[2]);
}

TEST(PaintLimitMarksTest, AddsEachMarkWhereItsAngleAndRadiiPutItAndNothingElse) {
  LimitMarks marks;
  marks.arcs = {{330, 530, MarkColour::Green}, {530, 536, MarkColour::Amber}};
  marks.radials = {{536, false}, {550, true}};
  RgbImage face = Dark();
  PaintLimitMarks(face, marks);
  const double band = (kBandInnerRadius + kBandOuterRadius) / 2;
  struct Case {
    const char* what;
    double angle, r;
    int r8, g8, b8;  // expected, each within 2
  };
  const Case cases[] = {
      {"green arc", 430, band, 10 + 26, 10 + 199, 10 + 56},
      {"amber arc", 533, band, 255, 10 + 179, 10 + 13},
      {"red radial inside the arcs", 536, 0.76, 10 + 235, 10 + 26, 10 + 20},
      {"start mark beyond the arcs", 550, 0.89, 10 + 235, 10 + 26, 10 + 20},
      {"no start mark inside the arcs", 550, 0.76, 10, 10, 10},
      {"below the band", 430, 0.78, 10, 10, 10},
      {"past the arcs' end", 545, band, 10, 10, 10},
      {"the face's middle", 430, 0.3, 10, 10, 10},
      {"the free bottom", 270, band, 10, 10, 10},
  };
  for (const Case& c : cases) {
    const std::uint8_t* p = At(face, c.angle, c.r);
    EXPECT_NEAR(p[0], c.r8, 2) << c.what << ": " << Text(p);
    EXPECT_NEAR(p[1], c.g8, 2) << c.what << ": " << Text(p);
    EXPECT_NEAR(p[2], c.b8, 2) << c.what << ": " << Text(p);
  }
  RgbImage plain = Dark();
  PaintLimitMarks(plain, LimitMarks{});
  EXPECT_EQ(plain.pixels, Dark().pixels) << "no marks, no change";
}

}  // namespace
}  // namespace panel::test
