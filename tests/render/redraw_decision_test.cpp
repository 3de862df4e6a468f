// When the page draws a new frame: only when it would differ.
#include "render/redraw_decision.h"

#include <gtest/gtest.h>

#include <limits>

namespace panel::test {
namespace {

ShownPicture Shown() {
  ShownPicture shown;
  shown.readings = {.Torque1 = 0.5, .Torque2 = 0.4, .PropRPM1 = 0.9, .PropRPM2 = 0.9, .ITT1 = 2000,
                    .ITT2 = 2000, .NH1 = 80, .NL1 = 70, .NH2 = 80, .NL2 = 70};
  shown.dials = {Dial::Torque1, Dial::Itt2, Dial::NhNl1};
  shown.pixelsPerUnit = 100;  // a needle tip 95 pixels out: 0.1 pixel is 0.0603 degrees
  shown.width = 800;
  shown.height = 400;
  shown.connected = true;
  return shown;
}

TEST(RedrawDecisionTest, DrawsOnlyWhatWouldDiffer) {
  struct Case {
    const char* what;
    void (*change)(ShownPicture&);
    bool differs;
    double torqueShown = 0.5;
  };
  const Case cases[] = {
      {"nothing changed", [](ShownPicture&) {}, false},
      // Torque 0.5 -> 0.50014: 0.028 degrees, 0.047 pixels, readout 50.0 still.
      {"a needle moved less than a tenth of a pixel", [](ShownPicture& p) { p.readings.Torque1 = 0.50014; }, false},
      // 0.50035: 0.07 degrees, 0.116 pixels.
      {"a needle moved a tenth of a pixel", [](ShownPicture& p) { p.readings.Torque1 = 0.50035; }, true},
      {"the same move on a larger screen", [](ShownPicture& p) {
         p.readings.Torque1 = 0.50014;
         p.pixelsPerUnit = 300;
       }, true},
      // 0.12349 shows 12.3, 0.12351 shows 12.4, the needle 0.004 degrees.
      {"only the readout's text", [](ShownPicture& p) { p.readings.Torque1 = 0.12351; }, true, 0.12349},
      {"the NL needle of an NH/NL dial", [](ShownPicture& p) { p.readings.NL1 = 71; }, true},
      {"a dial not shown", [](ShownPicture& p) { p.readings.Torque2 = 0.9; p.readings.NL2 = 10; }, false},
      {"a needle to not-a-number", [](ShownPicture& p) { p.readings.NH1 = std::numeric_limits<double>::quiet_NaN(); }, true},
      {"another size", [](ShownPicture& p) { p.width = 801; }, true},
      {"another layout", [](ShownPicture& p) { p.layout = 1; }, true},
      {"other dials", [](ShownPicture& p) { p.dials.pop_back(); }, true},
      {"dimmed", [](ShownPicture& p) { p.brightness = 0.6; }, true},
      {"connection lost", [](ShownPicture& p) { p.connected = false; }, true},
  };
  for (const Case& c : cases) {
    ShownPicture shown = Shown();
    shown.readings.Torque1 = c.torqueShown;
    ShownPicture next = shown;
    c.change(next);
    EXPECT_EQ(PictureDiffers(shown, next, '.'), c.differs) << c.what;
  }
}

TEST(RedrawDecisionTest, LimitsAndTheReadoutsLooksAreThePictureToo) {
  AircraftLimits limits;
  limits.Of(DialRow::Itt).red = 800;
  ShownPicture shown = Shown();
  ShownPicture next = shown;
  next.limits = ShowLimits(limits);
  EXPECT_TRUE(PictureDiffers(shown, next, '.')) << "limits came";
  EXPECT_TRUE(PictureDiffers(next, shown, '.')) << "limits went";
  shown = next;
  EXPECT_FALSE(PictureDiffers(shown, next, '.'));
  next.limits->looks[static_cast<int>(Dial::Itt2)].inverse = true;
  EXPECT_TRUE(PictureDiffers(shown, next, '.')) << "a flash";
  next = shown;
  limits.Of(DialRow::Itt).red = 820;
  next.limits = ShowLimits(limits);
  EXPECT_TRUE(PictureDiffers(shown, next, '.')) << "another red radial";
  // In degrees C a reading's change shows where 0.357 of it would not: 2000
  // and 2000.1 R are 837.96 and 838.02 C, both 714 on the panel's scale.
  next = shown;
  next.readings.ITT2 = 2000.1;
  EXPECT_TRUE(PictureDiffers(shown, next, '.'));
  shown.limits.reset();
  next.limits.reset();
  EXPECT_FALSE(PictureDiffers(shown, next, '.'));
}

TEST(RedrawDecisionTest, NotANumberStaysTheSamePicture) {
  ShownPicture shown = Shown();
  shown.readings.ITT2 = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(PictureDiffers(shown, shown, '.'));
  ShownPicture next = shown;
  next.readings.ITT2 = 2000;
  EXPECT_TRUE(PictureDiffers(shown, next, '.'));
}

}  // namespace
}  // namespace panel::test
