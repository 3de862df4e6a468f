#include "render/dial_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/dial_readings.h"

namespace panel::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A torque dial as turboprops mark it: green to 100, a 20 s transient range
// above the red radial, a low red; and an ITT dial with a start limit.
DialLimits Torque() {
  DialLimits d;
  d.green = ValueRange{0, 100};
  d.caution = ValueRange{100, 103};
  d.red = 103;
  d.redLow = -5;
  d.timed = {{{103, 110}, 20}};
  return d;
}

DialLimits Itt() {
  DialLimits d;
  d.green = ValueRange{400, 765};
  d.caution = ValueRange{765, 800};
  d.red = 800;
  d.start = StartLimit{1000, 5};
  return d;
}

const char* Name(Band band) {
  switch (band) {
    case Band::Normal: return "normal";
    case Band::Caution: return "caution";
    case Band::Timed: return "timed";
    case Band::Red: return "red";
  }
  return "?";
}

struct BandCase {
  const char* what;
  DialLimits limits;
  double value;
  bool starting;
  Band band;
  int timed;
};

TEST(ClassifyValueTest, PutsEachValueInItsBand) {
  const BandCase cases[] = {
      {"green", Torque(), 50, false, Band::Normal, -1},
      {"top of green is green", Torque(), 100, false, Band::Normal, -1},
      {"caution", Torque(), 101, false, Band::Caution, -1},
      {"at the red radial: caution still", Torque(), 103, false, Band::Caution, -1},
      {"just past the radial: the transient range", Torque(), 103.01, false, Band::Timed, 0},
      {"top of the transient range", Torque(), 110, false, Band::Timed, 0},
      {"past the transient range", Torque(), 110.5, false, Band::Red, -1},
      {"below the low red", Torque(), -6, false, Band::Red, -1},
      {"not a number", Torque(), kNaN, false, Band::Normal, -1},
      {"below green, no caution there", Itt(), 300, false, Band::Normal, -1},
      {"ITT past red, not starting", Itt(), 900, false, Band::Red, -1},
      {"ITT past red while starting: the start limit", Itt(), 900, true, Band::Timed, 0},
      {"ITT at the start limit", Itt(), 1000, true, Band::Timed, 0},
      {"ITT past the start limit", Itt(), 1001, true, Band::Red, -1},
      {"ITT in caution while starting", Itt(), 780, true, Band::Caution, -1},
      {"nothing known", DialLimits{}, 1e6, true, Band::Normal, -1},
  };
  for (const BandCase& c : cases) {
    const BandOf got = ClassifyValue(c.limits, c.value, c.starting);
    EXPECT_EQ(Name(got.band), std::string(Name(c.band))) << c.what;
    if (c.band == Band::Timed) {
      EXPECT_EQ(got.timed, c.timed) << c.what;
    }
  }
}

TEST(ClassifyValueTest, AStartLimitNeedsARedRadial) {
  DialLimits d = Itt();
  d.red.reset();
  EXPECT_EQ(ClassifyValue(d, 900, true).band, Band::Normal);
}

TEST(EngineStartingTest, BelowNhGreenAndTurning) {
  AircraftLimits a;
  EXPECT_FALSE(EngineStarting(a, 30)) << "no NH green known";
  a.Of(DialRow::NhNl).green = ValueRange{52, 101.5};
  EXPECT_TRUE(EngineStarting(a, 30));
  EXPECT_FALSE(EngineStarting(a, 0)) << "engine stopped";
  EXPECT_FALSE(EngineStarting(a, 52)) << "at idle";
  EXPECT_FALSE(EngineStarting(a, kNaN));
}

TEST(IttShownTest, CelsiusFromRankineOrThePanelScale) {
  EXPECT_NEAR(IttShown(491.67, IttUnit::Celsius), 0, 1e-9);
  EXPECT_NEAR(IttShown(1571.67, IttUnit::Celsius), 600, 1e-9);
  EXPECT_NEAR(IttShown(2291.67, IttUnit::Celsius), 1000, 1e-9);
  EXPECT_NEAR(IttShown(1571.67, IttUnit::PanelScale), 561.086, 1e-3);
}

TEST(IttShownTest, TheDialShowsCelsiusOnItsOwnScaleOnceAsked) {
  EngineReadings r;
  r.ITT1 = 700 * 1.8 + 491.67;
  const DialShows celsius = WhatDialShows(r, Dial::Itt1, '.', IttUnit::Celsius);
  EXPECT_EQ(celsius.readout.text, "700");
  EXPECT_FLOAT_EQ(celsius.needle, static_cast<float>(325 + IttScale(700)));
  // Without limits the panel's own scale, exactly as before.
  const DialShows plain = WhatDialShows(r, Dial::Itt1, '.');
  EXPECT_EQ(plain.readout.text, IttReadout(r.ITT1, Column::Left).text);
  EXPECT_EQ(plain.needle, IttNeedleAngle(r.ITT1));
  EXPECT_NEAR(ShownValue(r, Dial::Itt1, IttUnit::Celsius), 700, 1e-9);
}

TEST(ShownValueTest, ComparesWhatEachDialShows) {
  EngineReadings r;
  r.Torque2 = 0.853;
  r.PropRPM1 = 1.02;
  r.NH2 = 97.5;
  EXPECT_DOUBLE_EQ(ShownValue(r, Dial::Torque2, IttUnit::Celsius), 85.3);
  EXPECT_DOUBLE_EQ(ShownValue(r, Dial::Propeller1, IttUnit::Celsius), 102);
  EXPECT_DOUBLE_EQ(ShownValue(r, Dial::NhNl2, IttUnit::Celsius), 97.5);
  EXPECT_DOUBLE_EQ(ShownValue(r, Dial::Torque1, IttUnit::Celsius), 0);
}

TEST(MarksOfTest, ArcsAndRadialsStandOnTheDialsOwnScale) {
  const LimitMarks torque = MarksOf(DialScale::Torque, Torque());
  ASSERT_EQ(torque.arcs.size(), 3u);
  EXPECT_DOUBLE_EQ(torque.arcs[0].from, 330);  // 0 %
  EXPECT_DOUBLE_EQ(torque.arcs[0].to, 530);    // 100 %
  EXPECT_EQ(torque.arcs[0].colour, MarkColour::Green);
  EXPECT_DOUBLE_EQ(torque.arcs[1].to, 536);
  EXPECT_EQ(torque.arcs[1].colour, MarkColour::Amber);
  EXPECT_DOUBLE_EQ(torque.arcs[2].from, 536);
  EXPECT_DOUBLE_EQ(torque.arcs[2].to, 550);
  // The low red lies below the scale: held at its 0.
  ASSERT_EQ(torque.radials.size(), 2u);
  EXPECT_DOUBLE_EQ(torque.radials[0].angle, 330);
  EXPECT_DOUBLE_EQ(torque.radials[1].angle, 536);

  // The ITT scale is not linear: each mark where the needle would point.
  const LimitMarks itt = MarksOf(DialScale::Itt, Itt());
  ASSERT_EQ(itt.arcs.size(), 2u);
  EXPECT_DOUBLE_EQ(itt.arcs[0].from, DialAngle(DialScale::Itt, 400));
  EXPECT_DOUBLE_EQ(itt.arcs[0].to, DialAngle(DialScale::Itt, 765));
  ASSERT_EQ(itt.radials.size(), 2u);
  EXPECT_DOUBLE_EQ(itt.radials[0].angle, 325 + 165);
  EXPECT_FALSE(itt.radials[0].start);
  EXPECT_DOUBLE_EQ(itt.radials[1].angle, 325 + 225);
  EXPECT_TRUE(itt.radials[1].start);
}

TEST(MarksOfTest, HoldsMarksToTheScaleAndDropsEmptyArcs) {
  DialLimits d;
  d.green = ValueRange{115, 140};  // half beyond the top of 120
  d.caution = ValueRange{130, 150};  // wholly beyond: nothing to draw
  d.red = 200;
  const LimitMarks marks = MarksOf(DialScale::Propeller, d);
  ASSERT_EQ(marks.arcs.size(), 1u);
  EXPECT_DOUBLE_EQ(marks.arcs[0].from, 560);
  EXPECT_DOUBLE_EQ(marks.arcs[0].to, 570);
  ASSERT_EQ(marks.radials.size(), 1u);
  EXPECT_DOUBLE_EQ(marks.radials[0].angle, 570);
  EXPECT_TRUE(MarksOf(DialScale::Spool, DialLimits{}).arcs.empty());
  EXPECT_FALSE(DialLimits{}.Known());
  EXPECT_TRUE(d.Known());
}

}  // namespace
}  // namespace panel::test
