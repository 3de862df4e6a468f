// The layouts' table and the pixel arithmetic that puts their dials on a
// screen, without GL.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/dial_layouts.h"
#include "render/dial_views.h"
#include "render/perspective.h"

namespace panel::test {
namespace {

TEST(DialLayoutsTest, PanelRowIsTheNativeComposition) {
  const Layout& panel = LayoutOf(LayoutName::Panel);
  EXPECT_NEAR(panel.height, 2 * 9.5 * std::tan(22.5 * 3.14159265358979323846 / 180), 1e-12);
  EXPECT_DOUBLE_EQ(panel.height, 2 * panel.width);  // 400 x 800
  ASSERT_EQ(panel.dials.size(), kDialCount);
  const double rowY[] = {2.92, 1.0, -0.9, -2.9};
  for (std::size_t i = 0; i < kDialCount; ++i) {
    const DialPlace& place = panel.dials[i];
    EXPECT_EQ(place.dial, static_cast<Dial>(i));
    EXPECT_DOUBLE_EQ(place.square.x, i % 2 == 0 ? -1.0 : 1.0) << i;
    EXPECT_DOUBLE_EQ(place.square.y, rowY[i / 2]) << i;
    EXPECT_DOUBLE_EQ(place.square.half, 0.95) << i;
  }
}

TEST(DialLayoutsTest, WideHasThePairsFourByTwo) {
  const Layout& wide = LayoutOf(LayoutName::Wide);
  EXPECT_DOUBLE_EQ(wide.width, 4);
  EXPECT_DOUBLE_EQ(wide.height, 2);
  struct Want {
    Dial dial;
    double x, y;
  };
  const Want wanted[] = {{Dial::Torque1, -1.5, 0.5}, {Dial::Torque2, -0.5, 0.5},  {Dial::Propeller1, 0.5, 0.5},
                         {Dial::Propeller2, 1.5, 0.5}, {Dial::Itt1, -1.5, -0.5},  {Dial::Itt2, -0.5, -0.5},
                         {Dial::NhNl1, 0.5, -0.5},     {Dial::NhNl2, 1.5, -0.5}};
  ASSERT_EQ(wide.dials.size(), std::size(wanted));
  for (std::size_t i = 0; i < std::size(wanted); ++i) {
    EXPECT_EQ(wide.dials[i].dial, wanted[i].dial) << i;
    EXPECT_DOUBLE_EQ(wide.dials[i].square.x, wanted[i].x) << i;
    EXPECT_DOUBLE_EQ(wide.dials[i].square.y, wanted[i].y) << i;
    EXPECT_DOUBLE_EQ(wide.dials[i].square.half, 0.5) << i;
  }
}

TEST(DialLayoutsTest, StripKeepsTheOrderInARowOrAColumn) {
  const std::vector<Dial> dials{Dial::NhNl2, Dial::Torque1, Dial::NhNl2};
  const Layout row = DialStrip(dials, false);
  const Layout column = DialStrip(dials, true);
  EXPECT_DOUBLE_EQ(row.width, 3);
  EXPECT_DOUBLE_EQ(row.height, 1);
  EXPECT_DOUBLE_EQ(column.width, 1);
  EXPECT_DOUBLE_EQ(column.height, 3);
  for (std::size_t i = 0; i < dials.size(); ++i) {
    EXPECT_EQ(row.dials[i].dial, dials[i]);
    EXPECT_EQ(column.dials[i].dial, dials[i]);
    EXPECT_DOUBLE_EQ(row.dials[i].square.x, static_cast<double>(i) - 1.0) << i;
    EXPECT_DOUBLE_EQ(row.dials[i].square.y, 0) << i;
    EXPECT_DOUBLE_EQ(column.dials[i].square.y, 1.0 - static_cast<double>(i)) << i;  // first on top
  }
}

TEST(DialViewsTest, ChoosesTheLayoutByRequestAndShape) {
  struct Case {
    LayoutRequest request;
    int width, height;
    PageLayout expected;
  };
  const Case cases[] = {
      {LayoutRequest::Auto, 1024, 768, PageLayout::Wide},   {LayoutRequest::Auto, 768, 1024, PageLayout::Panel},
      {LayoutRequest::Auto, 600, 600, PageLayout::Panel},   {LayoutRequest::Panel, 1024, 768, PageLayout::Panel},
      {LayoutRequest::Wide, 768, 1024, PageLayout::Wide},   {LayoutRequest::Dials, 1024, 768, PageLayout::DialRow},
      {LayoutRequest::Dials, 480, 480, PageLayout::DialRow}, {LayoutRequest::Dials, 400, 900, PageLayout::DialColumn},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ChoosePageLayout(c.request, c.width, c.height), c.expected)
        << static_cast<int>(c.request) << " at " << c.width << " x " << c.height;
  }
}

TEST(DialViewsTest, FitCentresTheLargestCopy) {
  const LayoutFit wide = FitLayout(LayoutOf(LayoutName::Wide), 1024, 768);
  EXPECT_DOUBLE_EQ(wide.scale, 256);
  EXPECT_DOUBLE_EQ(wide.left, 0);
  EXPECT_DOUBLE_EQ(wide.top, 128);
  const LayoutFit panel = FitLayout(LayoutOf(LayoutName::Panel), 1000, 800);
  EXPECT_NEAR(panel.scale * LayoutOf(LayoutName::Panel).width, 400, 1e-9);
  EXPECT_NEAR(panel.left, 300, 1e-9);
  EXPECT_NEAR(panel.top, 0, 1e-9);
}

// Where the view puts a point of the dial plane: through its frustum onto
// its target, in pixels from the top-left.
void Project(const DialView& view, double x, double y, double& px, double& py) {
  const double nearX = x * kNearPlane / 9.5;
  const double nearY = y * kNearPlane / 9.5;
  const double u = (nearX - view.frustum.left) / (view.frustum.right - view.frustum.left);
  const double v = (view.frustum.top - nearY) / (view.frustum.top - view.frustum.bottom);
  px = view.target.x + u * view.target.width;
  py = view.target.y + v * view.target.height;
}

TEST(DialViewsTest, EachDialFillsItsPlaceAsACropOfThePanel) {
  struct Case {
    const char* what;
    Layout layout;
    int width, height;
  };
  const Case cases[] = {
      {"wide at 1024 x 768", LayoutOf(LayoutName::Wide), 1024, 768},
      {"wide at 2048 x 1536", LayoutOf(LayoutName::Wide), 2048, 1536},
      {"one dial at 480 x 480", DialStrip(std::vector<Dial>{Dial::Itt1}, false), 480, 480},
      {"one dial at 320 x 480", DialStrip(std::vector<Dial>{Dial::NhNl2}, true), 320, 480},
      {"three in a column at 400 x 1280", DialStrip(std::vector<Dial>{Dial::Torque2, Dial::Itt2, Dial::NhNl2}, true),
       400, 1280},
      {"a tiny screen", LayoutOf(LayoutName::Wide), 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const LayoutFit fit = FitLayout(c.layout, c.width, c.height);
    const std::vector<DialView> views = PlanDialViews(c.layout, c.width, c.height);
    ASSERT_EQ(views.size(), c.layout.dials.size());
    for (std::size_t i = 0; i < views.size(); ++i) {
      const DialView& view = views[i];
      const DialSquare& square = c.layout.dials[i].square;
      SCOPED_TRACE(static_cast<int>(view.dial));
      EXPECT_EQ(view.dial, c.layout.dials[i].dial);
      // The rim's square touches its place's sides within 2 pixels, centred.
      const double side = 2 * square.half * fit.scale;
      const double left = fit.left + (c.layout.width / 2 + square.x - square.half) * fit.scale;
      const double top = fit.top + (c.layout.height / 2 - square.y - square.half) * fit.scale;
      EXPECT_LE(view.target.width, side + 1e-9);
      if (side >= 4) {
        EXPECT_GE(view.target.width, side - 2);
      }
      EXPECT_EQ(view.target.width, view.target.height);
      EXPECT_NEAR(view.target.x + view.target.width / 2.0, left + side / 2, 1.0);
      EXPECT_NEAR(view.target.y + view.target.height / 2.0, top + side / 2, 1.0);
      // The source is the same square of the native panel at its size,
      // around the dial's centre, drawn 1:1.
      EXPECT_EQ(view.source.width, view.target.width);
      EXPECT_EQ(view.panelHeight, 2 * view.panelWidth);
      const double perUnit = PanelPixelsPerUnit(view.panelHeight);
      const DialSquare native = PanelSquare(view.dial);
      const double centreX = view.panelWidth / 2.0 + native.x * perUnit;
      const double centreY = view.panelHeight / 2.0 - native.y * perUnit;
      EXPECT_NEAR(view.source.x + view.source.width / 2.0, centreX, 0.5 + 1e-9);
      EXPECT_NEAR(view.source.y + view.source.height / 2.0, centreY, 0.5 + 1e-9);
      // The frustum puts the dial's centre and a rim point where the crop
      // has them.
      for (const double dx : {0.0, 0.95}) {
        double px = 0, py = 0;
        Project(view, native.x + dx, native.y - dx, px, py);
        EXPECT_NEAR(px, view.target.x + (centreX + dx * perUnit - view.source.x), 1e-6);
        EXPECT_NEAR(py, view.target.y + (centreY + dx * perUnit - view.source.y), 1e-6);
      }
    }
  }
}

TEST(DialViewsTest, NativePanelPixelsPerUnit) {
  // 400 x 800: the dials' 2-unit squares are about 203 pixels.
  EXPECT_NEAR(2 * PanelPixelsPerUnit(800), 203.3, 0.1);
}

}  // namespace
}  // namespace panel::test
