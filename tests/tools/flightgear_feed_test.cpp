// What engine-sim serves from FlightGear's datagrams over time: the last
// good line while lines keep coming, zeros once they stop for a second, and
// the values again as soon as they come back.
#include "tools/engine_sim/flightgear_feed.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace engine_sim {
namespace {

using namespace std::chrono_literals;
using Clock = FlightGearFeed::Clock;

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

}  // namespace
}  // namespace engine_sim
