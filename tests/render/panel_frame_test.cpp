// The panel frame drawn into a real window and read back: readouts, needle
// directions, overlays, and a folder without pictures.
// Window suites: PanelFrameTest
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/panel_feeds.h"
#include "app/panel_state.h"
#include "app/panel_window.h"
#include "render/dial_drawing.h"
#include "render/panel_frame.h"
#include "render/panel_textures.h"
#include "tests/render/frame_fixture.h"
#include "tests/support/bmp_file.h"
#include "win32_api.h"

namespace panel::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

// A raw ITT reading whose shown temperature (0.357 times it) is t, or the
// nearest above or below it when t itself cannot be hit.
double IttReadingFor(double t, bool notBelow) {
  double r = t / 0.357;
  while (notBelow ? r * 0.357 < t : r * 0.357 > t) r = std::nextafter(r, notBelow ? 1e300 : -1e300);
  return r;
}

using PanelFrameTest = FrameFixture;

TEST_F(PanelFrameTest, ReadoutsShowTheValueAtItsPlace) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.glyphs = true}));
  struct Case {
    const char* what;
    EngineReadings readings;
    int readout;  // index into ExpectedReadouts
    ExpectedReadout expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Case cases[] = {
      {"torque 0.853", {.Torque1 = 0.853}, 0, {"85.3", -3.02f, 4.98f}},
      {"torque 0.0996 rounds up to two digits", {.Torque1 = 0.0996}, 0, {"10.0", -3.02f, 4.98f}},
      {"negative torque shows 0.0", {.Torque2 = -0.01}, 1, {"0.0", 1.92f, 4.98f}},
      {"torque not a number shows 0.0", {.Torque1 = nan}, 0, {"0.0", -2.74f, 4.98f}},
      {"propeller 1.0", {.PropRPM2 = 1.0}, 3, {"100.0", 1.32f, 0.55f}},
      {"negative propeller keeps its sign", {.PropRPM1 = -0.05}, 2, {"-5.0", -2.74f, 0.55f}},
      {"ITT t = 734.6", {.ITT1 = IttReadingFor(734.6, true)}, 4, {"734", -2.95f, -3.85f}},
      {"ITT t = 999.9", {.ITT1 = IttReadingFor(999.9, true)}, 4, {"999", -2.95f, -3.85f}},
      {"ITT t = 1000", {.ITT1 = IttReadingFor(1000, true)}, 4, {"1000", -3.15f, -3.85f}},
      {"ITT t = 1000 right", {.ITT2 = IttReadingFor(1000, true)}, 5, {"1000", 1.48f, -3.85f}},
      {"NH 99.96", {.NH1 = 99.96}, 6, {"100.0", -3.32f, -8.48f}},
      {"NH 42.5 right", {.NH2 = 42.5}, 7, {"42.5", 1.62f, -8.48f}},
      {"NL has no readout", {.NL1 = 77.0, .NL2 = 12.0}, 6, {"0.0", -2.74f, -8.48f}},
  };
  ExpectReadouts("all zero", EngineReadings{}, ZeroReadouts());
  for (const Case& c : cases) {
    ExpectedReadouts expected = ZeroReadouts();
    expected[static_cast<std::size_t>(c.readout)] = c.expected;
    ExpectReadouts(c.what, c.readings, expected);
  }
}

// The direction of the lit needle pixels of a dial, in degrees clockwise on
// screen from nine o'clock: the brightness-weighted centroid of an annulus
// around the pivot, which lies on the needle's axis.
double NeedleDirection(const Frame& frame, double dialX, double dialY) {
  const PixelPoint centre = FrameFixture::Project(dialX, dialY, -9.5);
  const double unit = FrameFixture::Project(dialX + 1.0, dialY, -9.5).x - centre.x;
  double sumX = 0;
  double sumY = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const double dx = x + 0.5 - centre.x;
      const double dy = y + 0.5 - centre.y;
      const double r = std::hypot(dx, dy) / unit;
      if (r < 0.35 || r > 0.88) continue;
      const int b = frame.Brightness(x, y);
      if (b < 120) continue;
      sumX += dx * b;
      sumY += dy * b;
    }
  }
  // Pointing left is 0; a clockwise turn on screen (y up) is positive.
  const double degrees = std::atan2(sumY, -sumX) * 180.0 / kPi;
  return degrees < 0 ? degrees + 360.0 : degrees;
}

double AngleDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return d;
}

struct Dial {
  const char* name;
  double x;
  double y;
};

constexpr Dial kDials[8] = {
    {"torque left", -1, 2.92}, {"torque right", 1, 2.92}, {"propeller left", -1, 1.0},
    {"propeller right", 1, 1.0}, {"ITT left", -1, -0.9}, {"ITT right", 1, -0.9},
    {"NH/NL left", -1, -2.9},   {"NH/NL right", 1, -2.9},
};

void ExpectNeedles(const char* what, const Frame& frame, const double (&angles)[8]) {
  for (int i = 0; i < 8; ++i) {
    const double seen = NeedleDirection(frame, kDials[i].x, kDials[i].y);
    EXPECT_NEAR(AngleDifference(seen, angles[i]), 0.0, 0.8)
        << what << ", " << kDials[i].name << ": needle seen at " << seen << " degrees, expected "
        << std::fmod(angles[i], 360.0);
  }
}

TEST_F(PanelFrameTest, NeedlesPointWhereTheirAnglesPutThem) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.needles = true}));
  struct Case {
    const char* what;
    EngineReadings readings;
    double angles[8];
  };
  // NH and NL share a dial: both get the same reading so the two needles lie on one axis.
  const Case cases[] = {
      {"all zero", {}, {330, 330, 330, 330, 333, 333, 330, 330}},
      {"torque 0.853 / -0.01", {.Torque1 = 0.853, .Torque2 = -0.01}, {500.6, 328, 330, 330, 333, 333, 330, 330}},
      {"propeller 1.0 right", {.PropRPM2 = 1.0}, {330, 330, 330, 530, 333, 333, 330, 330}},
      {"NH and NL 99.96 left", {.NH1 = 99.96, .NL1 = 99.96}, {330, 330, 330, 330, 333, 333, 529.92, 330}},
      {"ITT at 400 and just above",
       {.ITT1 = IttReadingFor(400, false), .ITT2 = IttReadingFor(400.0001, true)},
       {330, 330, 330, 330, 361.8, 363.8, 330, 330}},
      {"ITT just below 800 and at 800",
       {.ITT1 = IttReadingFor(799.9, true), .ITT2 = IttReadingFor(800, true)},
       {330, 330, 330, 330, 484.96, 490, 330, 330}},
      {"ITT 1000 and 1200", {.ITT1 = IttReadingFor(1000, false), .ITT2 = IttReadingFor(1200, false)},
       {330, 330, 330, 330, 550, 570, 330, 330}},
  };
  for (const Case& c : cases) {
    DrawPanel(c.readings);
    ExpectNeedles(c.what, Read(), c.angles);
  }
}

TEST_F(PanelFrameTest, NlNeedlesAloneOnACleanScreen) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.needles = true}));
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  DrawNlNeedles(380.0f, 500.0f);
  const Frame frame = Read();
  EXPECT_NEAR(AngleDifference(NeedleDirection(frame, -1, -2.9), 380), 0.0, 0.8);
  EXPECT_NEAR(AngleDifference(NeedleDirection(frame, 1, -2.9), 500), 0.0, 0.8);
  int litElsewhere = 0;
  const PixelPoint top = Project(0, 0.0, -9.5);
  for (int y = static_cast<int>(top.y); y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) litElsewhere += frame.Brightness(x, y) > 60;
  }
  EXPECT_EQ(litElsewhere, 0) << "no face and nothing else above the NH/NL row";
}

int GreenPixels(const Frame& frame) {
  int green = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      const std::uint8_t* p = frame.At(x, y);
      green += p[1] > 100 && p[0] < 20 && p[2] < 20;
    }
  }
  return green;
}

TEST_F(PanelFrameTest, OverlayOfTheActiveModeShowsInGreenInTheMiddle) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.overlays = true}));
  const PixelPoint low = Project(-1, -1, -9);
  const PixelPoint high = Project(1, 1, -9);

  DrawPanel(EngineReadings{}, {.setPosition = true});
  const Frame position = Read();
  DrawPanel(EngineReadings{}, {.setSize = true});
  const Frame size = Read();
  DrawPanel(EngineReadings{});
  const Frame none = Read();

  EXPECT_GT(GreenPixels(position), 200) << "set-position overlay";
  EXPECT_GT(GreenPixels(size), 200) << "set-size overlay";
  EXPECT_EQ(GreenPixels(none), 0) << "no mode, no overlay";
  EXPECT_NE(position.rgb, size.rgb) << "the two modes show different pictures";
  int outside = 0;
  for (int y = 0; y < position.height; ++y) {
    for (int x = 0; x < position.width; ++x) {
      const bool inSquare = x >= low.x - 1 && x <= high.x + 1 && y >= low.y - 1 && y <= high.y + 1;
      if (!inSquare) outside += position.Brightness(x, y) > 0;
    }
  }
  EXPECT_EQ(outside, 0) << "the overlay stays within its 2 x 2 square";
}

// The native panel's frame takes its overlay from the placement mode that is on.
TEST_F(PanelFrameTest, NativeFrameShowsTheOverlayOfTheModeThatIsOn) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.overlays = true}));
  struct Case {
    const char* mode;
    bool position;
    bool size;
  };
  const Case cases[] = {{"set-position", true, false}, {"set-size", false, true}, {"no", false, false}};
  for (const Case& c : cases) {
    SetPositionMode = c.position;
    SetSizeMode = c.size;
    RenderPanelSim();
    const Frame native = Read();
    SetPositionMode = false;
    SetSizeMode = false;
    DrawPanel(EngineReadings{}, {.setPosition = c.position, .setSize = c.size});
    const Frame drawn = Read();
    EXPECT_EQ(GreenPixels(native), GreenPixels(drawn)) << c.mode << " mode: green pixels";
    EXPECT_TRUE(native.rgb == drawn.rgb) << c.mode << " mode: the frame of DrawPanel with its overlay";
  }
}

TEST_F(PanelFrameTest, WithoutPicturesTheFrameIsDrawnUntextured) {
  ASSERT_NO_FATAL_FAILURE(OpenWithoutPictures());
  DrawPanel(EngineReadings{.Torque1 = 0.5, .ITT2 = 2000.0});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  const Frame frame = Read();
  const PixelPoint torque = Project(-1, 2.92, -9.5);
  EXPECT_EQ(frame.Brightness(static_cast<int>(torque.x), static_cast<int>(torque.y)), 765)
      << "a dial without its picture is a white square";
  EXPECT_EQ(frame.Brightness(5, 5), 0) << "outside the dials the frame stays cleared";
}

TEST_F(PanelFrameTest, EachMissingOrUnreadablePictureLeavesOnlyItsOwnTexture) {
  StartWithoutPictures();
  Folder().Write("Torque.txr", SolidBmpFile(8, 8, 40, 40, 40));
  Folder().Write("lcd.bmp", SolidBmpFile(16, 16, 200, 200, 200));
  Folder().Write("agoH.txr", "\x89PNG\r\n\x1a\n not a bitmap");
  Folder().Write("ITT.txr", SolidBmpFile(8, 8, 1, 2, 3).substr(0, 60));  // cut short
  ASSERT_TRUE(Open());
  for (TextureAsset asset : kTextureAssets) {
    const bool present = asset == TextureAsset::TorqueFace || asset == TextureAsset::GlyphTexture;
    EXPECT_EQ(PanelTextures[asset] != 0, present) << AssetFileName(asset);
  }
  DrawPanel(EngineReadings{.Torque1 = 0.3});
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));

  // Without the torque face no texture is made, whatever else is there.
  DestroyPanelWindow();
  std::filesystem::remove(Folder().File("Torque.txr"));
  ASSERT_TRUE(Open());
  for (TextureAsset asset : kTextureAssets) EXPECT_EQ(PanelTextures[asset], 0u) << AssetFileName(asset);
}

TEST_F(PanelFrameTest, FrameLeavesAdditiveBlendingWithoutDepthTestInWhite) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({}));
  DrawPanel(EngineReadings{});
  GLint source = 0;
  GLint destination = 0;
  glGetIntegerv(GL_BLEND_SRC, &source);
  glGetIntegerv(GL_BLEND_DST, &destination);
  GLfloat colour[4] = {};
  glGetFloatv(GL_CURRENT_COLOR, colour);
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_EQ(source, GL_ONE);
  EXPECT_EQ(destination, GL_ONE);
  EXPECT_EQ(std::vector<GLfloat>(colour, colour + 3), (std::vector<GLfloat>{1, 1, 1}));
}

}  // namespace
}  // namespace panel::test
