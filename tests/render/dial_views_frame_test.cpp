// The layouts' dials drawn into a real window and read back: each is the
// native panel's dial, pixel for pixel, at the size its view names; and the
// dimming pass scales every channel.
// Window suites: DialViewsFrameTest
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "render/dial_layouts.h"
#include "render/dial_views.h"
#include "render/panel_frame.h"
#include "render/viewport.h"
#include "tests/render/frame_fixture.h"
#include "win32_api.h"

namespace panel::test {
namespace {

using DialViewsFrameTest = FrameFixture;

const EngineReadings kReadings{.Torque1 = 0.853, .Torque2 = 0.5, .PropRPM1 = 0.95, .PropRPM2 = 0.7, .ITT1 = 2000,
                               .ITT2 = 1500, .NH1 = 96.5, .NL1 = 80, .NH2 = 70, .NL2 = 60};

// The largest channel difference between the square of a frame at (x, y)
// (from the top of a buffer height pixels high) and that of another.
int LargestDifference(const Frame& a, int ax, int ay, int aHeight, const Frame& b, int bx, int by, int bHeight,
                      int size) {
  int largest = 0;
  for (int row = 0; row < size; ++row) {
    for (int column = 0; column < size; ++column) {
      const std::uint8_t* p = a.At(ax + column, aHeight - 1 - (ay + row));
      const std::uint8_t* q = b.At(bx + column, bHeight - 1 - (by + row));
      for (int c = 0; c < 3; ++c) largest = std::max(largest, std::abs(p[c] - q[c]));
    }
  }
  return largest;
}

TEST_F(DialViewsFrameTest, EachDialIsTheNativePanelsCropped) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.faces = true, .needles = true, .glyphs = true}));
  struct Case {
    const char* what;
    Layout layout;
    int width, height;  // of the layout's place at the window's top left
  };
  const Case cases[] = {
      {"wide", LayoutOf(LayoutName::Wide), 360, 180},
      {"nh2, itt1 in a column", DialStrip(std::vector<Dial>{Dial::NhNl2, Dial::Itt1}, true), 90, 180},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<DialView> views = PlanDialViews(c.layout, c.width, c.height);
    ASSERT_FALSE(views.empty());
    const DialView& first = views.front();
    ASSERT_LE(first.panelHeight, kSize);
    ResizeViewport(first.panelWidth, first.panelHeight);
    DrawPanel(kReadings);
    const Frame native = Read();
    DrawDialViews(kReadings, views, kSize, kSize);
    const Frame shown = Read();
    ResizeViewport(kSize, kSize);
    for (const DialView& view : views) {
      ASSERT_EQ(view.panelHeight, first.panelHeight);
      // The panel was drawn at the bottom left of the window. The narrowed
      // projection places texel samples a rounding apart: up to 2 in a
      // channel (a pixel's shift gives over 100 on the needles' edges).
      const int sourceY = view.source.y + (kSize - view.panelHeight);
      EXPECT_LE(LargestDifference(shown, view.target.x, view.target.y, kSize, native, view.source.x, sourceY, kSize,
                                  view.target.width),
                2)
          << "dial " << static_cast<int>(view.dial);
    }
  }
}

TEST_F(DialViewsFrameTest, DimmingScalesEveryChannel) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.faces = true, .needles = true, .glyphs = true}));
  DrawPanel(kReadings);
  const Frame full = Read();
  for (const double brightness : {0.5, 0.1}) {
    DrawPanel(kReadings);
    DimFrame(brightness);
    const Frame dimmed = Read();
    double worst = 0;
    for (std::size_t i = 0; i < full.rgb.size(); ++i)
      worst = std::max(worst, std::abs(dimmed.rgb[i] - full.rgb[i] * brightness));
    EXPECT_LE(worst, 1.0) << "brightness " << brightness;
  }
  // The next frame is drawn as before: the pass leaves the drawing state.
  DrawPanel(kReadings);
  EXPECT_EQ(Read().rgb, full.rgb);
}

}  // namespace
}  // namespace panel::test
