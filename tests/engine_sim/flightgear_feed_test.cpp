// What engine-sim serves from FlightGear's datagrams over time: the last
// good line while lines keep coming, zeros once they stop for a second, and
// the values again as soon as they come back.
#include "engine_sim/sources/flightgear/flightgear_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>
#include <string>

namespace engine_sim {
namespace {

using namespace std::chrono_literals;
using Clock = FlightGearFeed::Clock;

TEST(FlightGearFeed, TheAircraftOfTheLastGoodLineWhileTheLinesCome) {
  const Clock::time_point t0{};
  FlightGearFeed feed(AircraftLimits{1200, 12000});
  EXPECT_EQ(feed.Aircraft(t0), "") << "before any line";
  ASSERT_TRUE(feed.Take("80,1000,900,-6000,70,900,800,-3000,dhc6\n", t0));
  EXPECT_EQ(feed.Aircraft(t0 + 999ms), "dhc6");
  ASSERT_TRUE(feed.Take("1,2,3,4,5,6,7,8,dhc6\n80,1000,900,-6000,70,900,800,-3000,ep-twin\n", t0 + 100ms));
  EXPECT_EQ(feed.Aircraft(t0 + 200ms), "ep-twin") << "another aircraft loaded";
  ASSERT_TRUE(feed.Take("80,1000,900,-6000,70,900,800,-3000\n", t0 + 300ms));
  EXPECT_EQ(feed.Aircraft(t0 + 400ms), "") << "a protocol file without the name";
  ASSERT_TRUE(feed.Take("80,1000,900,-6000,70,900,800,-3000,dhc6\n", t0 + 500ms));
  EXPECT_EQ(feed.Aircraft(t0 + 500ms + kFlightGearSilence), "") << "FlightGear silent";
}

TEST(FlightGearFeed, ServesTheLastGoodLineUntilTheLinesStop) {
  const Clock::time_point t0{};
  FlightGearFeed feed(AircraftLimits{1200, 12000});
  EXPECT_EQ(feed.Readings(t0).NH1, 0) << "before any line";

  EXPECT_TRUE(feed.Take("80,1000,900,-6000,70,900,800,-3000\n", t0));
  // Lines that are not taken neither change the values nor keep them alive.
  EXPECT_FALSE(feed.Take("80,nan,900,-6000,70,900,800,-3000\n", t0 + 500ms));
  EXPECT_FALSE(feed.Take("garbage", t0 + 900ms));
  const struct {
    Clock::duration at;
    double nh1;
  } reads[] = {{0ms, 80}, {500ms, 80}, {999ms, 80}, {1000ms, 0}, {5s, 0}};
  for (const auto& r : reads) {
    EXPECT_EQ(feed.Readings(t0 + r.at).NH1, r.nh1)
        << "at " << std::chrono::duration_cast<std::chrono::milliseconds>(r.at).count() << " ms";
  }
  const panel::EngineReadings seen = feed.Readings(t0 + 500ms);
  EXPECT_DOUBLE_EQ(seen.Torque1, 0.5);
  EXPECT_DOUBLE_EQ(seen.Torque2, 0.25);
  EXPECT_DOUBLE_EQ(seen.PropRPM2, 800.0 / 1200);
  EXPECT_DOUBLE_EQ(seen.ITT2, 900 + 459.67);

  // FlightGear back after a pause: shown again at once.
  EXPECT_TRUE(feed.Take("60,800,700,-2000,61,810,710,-2100\n", t0 + 10s));
  EXPECT_EQ(feed.Readings(t0 + 10s).NH1, 60);
  EXPECT_EQ(feed.Readings(t0 + 10s).NH2, 61);
}

// Lines at 30 a second from t0 for seconds: n1 60 % on engine 0, its ITT
// and propeller speed as given, engine 1 off. The warnings said, by time.
std::vector<Clock::duration> NoJsbSimWarnings(double ittDegF, double propRpm, int seconds) {
  FlightGearFeed feed(AircraftLimits{});
  const std::string line = "60," + std::to_string(ittDegF) + "," + std::to_string(propRpm) + ",0,0,0,0,0\n";
  std::vector<Clock::duration> said;
  for (auto at = Clock::duration{}; at < std::chrono::seconds(seconds); at += 33ms) {
    EXPECT_TRUE(feed.Take(line, Clock::time_point{} + at)) << line;
    if (feed.NoJsbSimWarningDue()) said.push_back(at);
  }
  return said;
}

TEST(FlightGearFeed, WarnsOnceOfAnAircraftWithoutJsbSimsEngineProperties) {
  const auto yasim = NoJsbSimWarnings(0, 0, 10);
  ASSERT_EQ(yasim.size(), 1u) << "once, for a running gas generator with ITT and propeller speed 0";
  EXPECT_GE(yasim[0], kNoJsbSimAfter);
  EXPECT_LT(yasim[0], kNoJsbSimAfter + 100ms);
  EXPECT_EQ(NoJsbSimWarnings(1000, 0, 10).size(), 0u) << "an ITT";
  EXPECT_EQ(NoJsbSimWarnings(0, 900, 10).size(), 0u) << "a propeller turning";
}

TEST(FlightGearFeed, NoWarningForTheRecordedJsbSimAircraft) {
  std::ifstream recording(FLIGHTGEAR_RECORDING);
  ASSERT_TRUE(recording) << FLIGHTGEAR_RECORDING;
  FlightGearFeed feed(AircraftLimits{});
  std::string text;
  int lines = 0;
  while (std::getline(recording, text)) {
    const std::size_t tab = text.find('\t');
    if (text.starts_with("#") || tab == std::string::npos) continue;
    const auto at = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::stod(text.substr(0, tab))));
    lines += feed.Take(text.substr(tab + 1), Clock::time_point{} + at) ? 1 : 0;
    ASSERT_FALSE(feed.NoJsbSimWarningDue()) << "at line " << text;
  }
  EXPECT_GT(lines, 1000);
}

}  // namespace
}  // namespace engine_sim
