// FlightGear's generic-protocol lines: which lines are taken, and the panel
// readings made from them.
#include "engine_sim/sources/flightgear/flightgear_line.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace engine_sim {
namespace {

constexpr const char* kGoodLine = "96.500,1450.00,1188.00,-11400.00,62.250,950.50,780.00,-1200.00";

TEST(ParseFlightGearLine, TakesEightFiniteNumbersInTheProtocolOrder) {
  const auto line = ParseFlightGearLine(kGoodLine);
  ASSERT_TRUE(line.has_value());
  const FlightGearEngine expected[2] = {{96.5, 1450, 1188, -11400}, {62.25, 950.5, 780, -1200}};
  for (int e = 0; e < 2; ++e) {
    EXPECT_EQ(line->engines[e].n1, expected[e].n1) << "engine " << e;
    EXPECT_EQ(line->engines[e].ittDegF, expected[e].ittDegF) << "engine " << e;
    EXPECT_EQ(line->engines[e].propRpm, expected[e].propRpm) << "engine " << e;
    EXPECT_EQ(line->engines[e].torqueFtLb, expected[e].torqueFtLb) << "engine " << e;
  }
}

TEST(ParseFlightGearLine, WhichLinesAreTaken) {
  const std::string good = kGoodLine;
  const struct {
    std::string line;
    bool taken;
  } cases[] = {
      {good + "\n", true},
      {good + "\r\n", true},
      {"1, 2 ,3,\t4,5,6,7,8", true},       // blanks around numbers
      {"1e2,2,3,4,5,6,7,8", true},
      {"-0,0,0,0,0,0,0,0", true},
      {"1,2,3,4,5,6,7", false},            // one short
      {"1,2,3,4,5,6,7,8,9,10", false},     // two over
      {"1,2,3,,5,6,7,8", false},           // an empty field
      {"1,nan,3,4,5,6,7,8", false},        // ITT not worked out yet
      {"1,-nan,3,4,5,6,7,8", false},
      {"1,2,inf,4,5,6,7,8", false},
      {"1,2,3,4,5,6,7,1e999", false},      // out of range
      {"1,2,3,4,5,6,7,8x", false},
      {"1;2;3;4;5;6;7;8", false},          // another separator
      {"1,2,3,4,5,6,7,8\n\n", false},      // two line ends: not one line
      {"1,2,3,4,5,6,7,+8", false},
      {"1,2,3,4,5,6,7,0x8", false},
      {std::string("1,2,3,4\0,5,6,7,8", 16), false},
      {"", false},
      {"\n", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseFlightGearLine(c.line).has_value(), c.taken) << "line \"" << c.line << "\"";
  }
}

TEST(ParseFlightGearLine, TheAircraftsNameAfterTheNumbersWhereTheLineHasOne) {
  const std::string good = kGoodLine;
  const struct {
    std::string line;
    std::string aircraft;
  } cases[] = {
      {good, ""},  // a protocol file of before
      {good + ",dhc6\n", "dhc6"},
      {good + ", Beechcraft King Air B200 \r\n", "Beechcraft King Air B200"},
      {good + ",", ""},
      {"1,2,3,4,5,6,7,8,9", "9"},
  };
  for (const auto& c : cases) {
    const auto line = ParseFlightGearLine(c.line);
    ASSERT_TRUE(line.has_value()) << "line \"" << c.line << "\"";
    EXPECT_EQ(line->aircraft, c.aircraft) << "line \"" << c.line << "\"";
  }
  EXPECT_EQ(ParseFlightGearLine(good + ",dhc6")->engines[1].torqueFtLb, -1200);
  EXPECT_FALSE(ParseFlightGearLine("1,2,3,4,5,6,7,dhc6").has_value()) << "a name in place of a number";
}

TEST(LastFlightGearLine, TakesTheLastGoodLineOfADatagram) {
  const auto last = LastFlightGearLine("1,2,3,4,5,6,7,8\n9,9,9,9,9,9,9,9\nbroken\n");
  ASSERT_TRUE(last.has_value());
  EXPECT_EQ(last->engines[0].n1, 9);
  EXPECT_FALSE(LastFlightGearLine("broken\n1,2,3\n").has_value());
  EXPECT_FALSE(LastFlightGearLine("").has_value());
}

TEST(FlightGearReadings, Conversions) {
  const AircraftLimits limits{1200, 12000};
  const struct {
    FlightGearEngine engine;
    double torque, propRpm, itt, nh, nl;
  } cases[] = {
      // FlightGear's torque is negative while the engine drives the propeller.
      {{96.5, 1450, 1188, -11400}, 0.95, 0.99, 1909.67, 96.5, 99},
      {{62, 900, 780, -1500}, 0.125, 0.65, 1359.67, 62, 65},
      {{0, 20, 0, 0}, 0, 0, 479.67, 0, 0},                 // engine off on a cold day
      {{10, -459.67, 60, 240}, 0.02, 0.05, 0, 10, 5},      // windmilling: the air drives it
      {{101, 1500, 1320, -14400}, 1.2, 1.1, 1959.67, 101, 110},  // over the limits, shown as such
  };
  for (const auto& c : cases) {
    for (int e = 0; e < 2; ++e) {
      FlightGearLine line{};
      line.engines[e] = c.engine;
      const panel::EngineReadings r = FlightGearReadings(line, limits);
      const double got[5] = {e == 0 ? r.Torque1 : r.Torque2, e == 0 ? r.PropRPM1 : r.PropRPM2,
                             e == 0 ? r.ITT1 : r.ITT2, e == 0 ? r.NH1 : r.NH2, e == 0 ? r.NL1 : r.NL2};
      const double expected[5] = {c.torque, c.propRpm, c.itt, c.nh, c.nl};
      const char* names[5] = {"torque", "propeller", "ITT", "NH", "NL"};
      for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(got[i], expected[i], 1e-9)
            << names[i] << " of engine " << e + 1 << " for n1 " << c.engine.n1 << " itt " << c.engine.ittDegF
            << " rpm " << c.engine.propRpm << " torque " << c.engine.torqueFtLb;
      }
      // The other engine's readings stay those of an all-zero line.
      const double other = e == 0 ? r.NH2 : r.NH1;
      EXPECT_EQ(other, 0);
    }
  }
}

TEST(FlightGearReadings, ResultsThatAreNotFiniteAreZero) {
  const double huge = std::numeric_limits<double>::max();
  FlightGearLine line{};
  line.engines[0] = {50, huge, huge, -huge};
  const panel::EngineReadings r = FlightGearReadings(line, AircraftLimits{0.5, 0.5});
  EXPECT_EQ(r.Torque1, 0);
  EXPECT_EQ(r.PropRPM1, 0);
  EXPECT_EQ(r.NL1, 0);
  EXPECT_EQ(r.ITT1, huge + 459.67);  // still finite
  EXPECT_EQ(r.NH1, 50);
}

}  // namespace
}  // namespace engine_sim
