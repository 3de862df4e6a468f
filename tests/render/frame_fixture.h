// A real panel window (borderless, 400 x 400 at 0, 0) with chosen pictures in
// its folder, for tests that draw into it and read the back buffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/engine_readings.h"
#include "tests/app/panel_fixture.h"

namespace panel::test {

// Which generated pictures a test uses; every other picture of the panel is
// replaced by a neutral one (black faces, needles, glyphs and overlays, white
// masks), so that only what is under test lights up.
struct PictureChoice {
  bool faces = false;
  bool needles = false;  // needle pictures and their masks
  bool glyphs = false;
  bool overlays = false;
};

// One RGB frame read back from the window, rows from the bottom.
struct Frame {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;

  const std::uint8_t* At(int x, int y) const { return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3; }
  int Brightness(int x, int y) const { return At(x, y)[0] + At(x, y)[1] + At(x, y)[2]; }
};

// One readout as the user should see it: its text and pen position in the
// text plane.
struct ExpectedReadout {
  std::string text;
  float x;
  float y;
};

// The eight readouts, left then right: torque, propeller, ITT, NH.
using ExpectedReadouts = std::array<ExpectedReadout, 8>;

// What all-zero readings show.
ExpectedReadouts ZeroReadouts(char separator = '.');

struct PixelPoint {
  double x;
  double y;
};

class FrameFixture : public PanelFixture {
 public:
  static constexpr int kSize = 400;

  // Where a point of the panel's eye space lands in the 400 x 400 window.
  static PixelPoint Project(double x, double y, double z);

 protected:

  // Writes the pictures, opens the window; fails the test when it does not open.
  void OpenWith(const PictureChoice& pictures);
  // Opens the window in a folder without any picture.
  void OpenWithoutPictures();
  // Prepares the folder (settings and icon, no picture) without opening.
  void StartWithoutPictures();

  // The back buffer as drawn so far.
  Frame Read() const;
  // Sets the GL state a frame leaves behind for the readouts (white,
  // additive blending, no depth test) and clears to black.
  static void PrepareTextFrame();

  // Draws the panel for the readings and checks, pixel for pixel, that its
  // readouts are exactly what printing the expected texts at the expected
  // places gives (use with glyphs as the only lit pictures).
  void ExpectReadouts(const char* what, const EngineReadings& readings, const ExpectedReadouts& expected);
};

}  // namespace panel::test
