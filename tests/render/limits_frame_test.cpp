// An aircraft's limits drawn into a real window and read back: the marks
// where the limits fall on the dial's own scale, none of the face's fixed
// ones, and the readout in its warning colour.
// Window suites: LimitsFrameTest
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "render/dial_layouts.h"
#include "render/dial_views.h"
#include "render/limits_shown.h"
#include "render/panel_frame.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/bmp_file.h"

namespace panel::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

using LimitsFrameTest = FrameFixture;

// The ITT limits of a large twin turboprop: none at the face's fixed 400 to
// 950, so that each mark found can only be the aircraft's.
AircraftLimits IttLimits() {
  AircraftLimits limits;
  DialLimits& itt = limits.Of(DialRow::Itt);
  itt.green = ValueRange{0, 820};
  itt.red = 820;
  itt.start = StartLimit{1000, 5};
  return limits;
}

double RankineOf(double celsius) { return celsius * 1.8 + 491.67; }

struct Rgb8 {
  int r, g, b;
};

// The ITT dial of engine 1 filling the window.
class IttDial {
 public:
  IttDial() : view_(PlanDialViews(DialStrip(std::vector<Dial>{Dial::Itt1}, false), FrameFixture::kSize,
                                   FrameFixture::kSize)
                        .front()) {}

  const DialView& View() const { return view_; }

  // The pixel at radius r (face half-widths) towards a shown temperature t.
  Rgb8 At(const Frame& frame, double t, double r) const {
    const double angle = DialAngle(DialScale::Itt, t) * kPi / 180;
    const double half = view_.target.width / 2.0 / kDialRimRadius;  // pixels per face half-width
    const double cx = view_.target.x + view_.target.width / 2.0;
    const double cy = FrameFixture::kSize - (view_.target.y + view_.target.height / 2.0);
    const int x = static_cast<int>(std::lround(cx - r * std::cos(angle) * half));
    const int y = static_cast<int>(std::lround(cy + r * std::sin(angle) * half));
    const std::uint8_t* p = frame.At(x, y);
    return {p[0], p[1], p[2]};
  }

 private:
  DialView view_;
};

bool Red(Rgb8 c) { return c.r > 150 && c.g < 90 && c.b < 90; }
bool Green(Rgb8 c) { return c.g > 130 && c.r < 90; }
bool Amber(Rgb8 c) { return c.r > 150 && c.g > 90 && c.b < 60; }

std::string Text(Rgb8 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

// Pixels of the readout window (the middle of the dial's lower part) by kind.
int CountInReadout(const Frame& frame, const DialView& view, bool (*kind)(Rgb8)) {
  int count = 0;
  const int size = view.target.width;
  const int bottom = FrameFixture::kSize - (view.target.y + view.target.height);
  for (int y = bottom + size / 20; y < bottom + size * 3 / 10; ++y) {
    for (int x = view.target.x + size / 4; x < view.target.x + size * 3 / 4; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      if (kind({p[0], p[1], p[2]})) ++count;
    }
  }
  return count;
}

TEST_F(LimitsFrameTest, MarksStandWhereTheAircraftsLimitsFallOnTheScale) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.faces = true, .needles = true, .glyphs = true}));
  const IttDial dial;
  PanelLimitWatch watch;
  watch.SetLimits(IttLimits(), 0);
  const EngineReadings readings{.ITT1 = RankineOf(600)};
  std::vector<DialExceedance> ended;
  DrawDialViews(readings, {dial.View()}, kSize, kSize, watch.Step(readings, 0, ended));
  const Frame withLimits = Read();
  DrawDialViews(readings, {dial.View()}, kSize, kSize);
  const Frame without = Read();

  // Between the graduations' inner ends and the numerals: only radials.
  constexpr double kRadial = 0.77;
  constexpr double kBand = (0.815 + 0.875) / 2;
  struct Case {
    const char* what;
    const Frame& frame;
    double t;
    double r;
    bool (*expected)(Rgb8);
    bool shown;
  };
  const Case cases[] = {
      {"the aircraft's red radial at 820", withLimits, 820, kRadial, Red, true},
      {"no fixed red radial at 950", withLimits, 950, kRadial, Red, false},
      {"the aircraft's green arc at 325", withLimits, 325, kBand, Green, true},
      {"no fixed amber arc at 875", withLimits, 875, kBand, Amber, false},
      {"no arc past the red radial", withLimits, 875, kBand, Green, false},
      {"without limits the fixed red radial at 950", without, 950, kRadial, Red, true},
      {"without limits the fixed amber arc at 875", without, 875, kBand, Amber, true},
      {"without limits no green at 325", without, 325, kBand, Green, false},
  };
  for (const Case& c : cases) {
    const Rgb8 got = dial.At(c.frame, c.t, c.r);
    EXPECT_EQ(c.expected(got), c.shown) << c.what << ": pixel " << Text(got);
  }
}

TEST_F(LimitsFrameTest, TheReadoutShowsItsWarning) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.faces = true, .needles = true, .glyphs = true}));
  const IttDial dial;
  PanelLimitWatch watch;
  watch.SetLimits(IttLimits(), 0);
  std::vector<DialExceedance> ended;
  const auto draw = [&](double celsius, double now) {
    const EngineReadings readings{.ITT1 = RankineOf(celsius)};
    DrawDialViews(readings, {dial.View()}, kSize, kSize, watch.Step(readings, now, ended));
    return Read();
  };
  const Frame normal = draw(700, 0);
  const Frame flashOn = draw(900, 1);
  const Frame flashOff = draw(900, 1.3);
  const Frame steady = draw(900, 7);
  EXPECT_EQ(CountInReadout(normal, dial.View(), Red), 0);
  // Inverse: a red field with dark digits; then red digits on black.
  const int field = CountInReadout(flashOn, dial.View(), Red);
  const int digits = CountInReadout(flashOff, dial.View(), Red);
  EXPECT_GT(field, 2 * digits) << "field " << field << " digits " << digits;
  EXPECT_GT(digits, 50);
  EXPECT_EQ(CountInReadout(steady, dial.View(), Red), digits);
  if (const char* folder = std::getenv("PANEL_TEST_PICTURES")) {
    RgbImage image{kSize, kSize, steady.rgb};
    std::ofstream(std::string(folder) + "/limits-dial.bmp", std::ios::binary) << BmpFile(image);
    RgbImage on{kSize, kSize, flashOn.rgb};
    std::ofstream(std::string(folder) + "/limits-dial-flash.bmp", std::ios::binary) << BmpFile(on);
  }
}

}  // namespace
}  // namespace panel::test
