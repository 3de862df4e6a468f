#include "render/limit_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panel::test {
namespace {

DialLimits Torque() {
  DialLimits d;
  d.green = ValueRange{0, 100};
  d.caution = ValueRange{100, 103};
  d.red = 103;
  d.redLow = 0;
  d.timed = {{{103, 110}, 20}};
  return d;
}

DialLimits Itt() {
  DialLimits d;
  d.green = ValueRange{400, 765};
  d.red = 800;
  d.start = StartLimit{1000, 5};
  return d;
}

std::string Text(ReadoutLook look) {
  const char* colours[] = {"white", "amber", "red"};
  return std::string(colours[static_cast<int>(look.colour)]) + (look.inverse ? " inverse" : "");
}

struct Sample {
  double time;
  double value;
  const char* look;
};

// Feeds the samples in order and checks each look; returns what ended.
std::vector<Exceedance> Watch(const DialLimits& limits, const std::vector<Sample>& samples, bool starting = false) {
  LimitWatch watch;
  std::vector<Exceedance> ended;
  for (const Sample& s : samples) {
    const WatchStep step = StepWatch(watch, limits, s.value, starting, s.time);
    EXPECT_EQ(Text(step.look), s.look) << "at " << s.time << " s, value " << s.value;
    if (step.ended) ended.push_back(*step.ended);
    watch = step.watch;
  }
  return ended;
}

TEST(LimitWatchTest, ColoursTheBands) {
  Watch(Torque(), {{0, 50, "white"}, {1, 101, "amber"}, {2, 100, "white"}, {3, 120, "red inverse"}});
}

TEST(LimitWatchTest, FlashesTwiceASecondForFiveSecondsThenStaysRed) {
  const std::vector<Exceedance> ended = Watch(Torque(), {
                                                          {10.0, 50, "white"},
                                                          {10.1, 115, "red inverse"},
                                                          {10.3, 116, "red inverse"},
                                                          {10.4, 117, "red"},
                                                          {10.6, 118, "red inverse"},
                                                          {10.9, 114, "red"},
                                                          {14.7, 113, "red inverse"},
                                                          {15.05, 112, "red"},
                                                          {15.1, 112, "red"},
                                                          {20.1, 112, "red"},
                                                          {21.1, 90, "white"},
                                                      });
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_DOUBLE_EQ(ended[0].start, 10.1);
  EXPECT_NEAR(ended[0].duration, 11.0, 1e-9);
  EXPECT_DOUBLE_EQ(ended[0].peak, 118);
}

TEST(LimitWatchTest, ATimedRangeTurnsRedWhenItsSecondsAreUp) {
  const std::vector<Exceedance> ended = Watch(Torque(), {
                                                          {0, 105, "amber"},
                                                          {19.9, 108, "amber"},
                                                          {20.0, 108, "amber"},
                                                          {20.1, 107, "red inverse"},
                                                          {20.4, 109, "red"},
                                                          {30, 102, "amber"},
                                                          // Leaving the range starts its time anew.
                                                          {31, 105, "amber"},
                                                          {50, 105, "amber"},
                                                      });
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_DOUBLE_EQ(ended[0].start, 20.1);
  EXPECT_NEAR(ended[0].duration, 9.9, 1e-9);
  EXPECT_DOUBLE_EQ(ended[0].peak, 109);
}

TEST(LimitWatchTest, TheStartLimitAllowsItsSecondsWhileStarting) {
  const std::vector<Exceedance> ended = Watch(Itt(),
                                            {
                                                {0, 700, "white"},
                                                {1, 950, "amber"},
                                                {6.5, 960, "red inverse"},
                                                {7, 700, "white"},
                                                {8, 1010, "red inverse"},
                                            },
                                            true);
  EXPECT_EQ(ended.size(), 1u);
  Watch(Itt(), {{1, 950, "red inverse"}}, false);
}

TEST(LimitWatchTest, ALowRedRecordsTheLowestValue) {
  const std::vector<Exceedance> ended =
      Watch(Torque(), {{0, -1, "red inverse"}, {1, -4, "red inverse"}, {2, -2, "red inverse"}, {3, 5, "white"}});
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_DOUBLE_EQ(ended[0].peak, -4);
  EXPECT_DOUBLE_EQ(ended[0].duration, 3);
}

TEST(LimitWatchTest, FromLowRedStraightToHighRedAreTwoExceedances) {
  const std::vector<Exceedance> ended = Watch(Torque(), {{0, -1, "red inverse"}, {1, 120, "red inverse"}, {2, 50, "white"}});
  ASSERT_EQ(ended.size(), 2u);
  EXPECT_DOUBLE_EQ(ended[0].peak, -1);
  EXPECT_DOUBLE_EQ(ended[1].start, 1);
  EXPECT_DOUBLE_EQ(ended[1].peak, 120);
}

TEST(LimitWatchTest, AnAircraftChangeEndsTheExceedanceInProgress) {
  LimitWatch watch = StepWatch(LimitWatch{}, Torque(), 120, false, 3).watch;
  watch = StepWatch(watch, Torque(), 125, false, 4).watch;
  const std::optional<Exceedance> ended = EndWatch(watch, 6);
  ASSERT_TRUE(ended);
  EXPECT_EQ(*ended, (Exceedance{3, 3, 125}));
  EXPECT_FALSE(EndWatch(LimitWatch{}, 6));
  // The new aircraft's watch starts afresh: white under its own limits.
  EXPECT_EQ(StepWatch(LimitWatch{}, DialLimits{}, 125, false, 6).look, ReadoutLook{});
}

}  // namespace
}  // namespace panel::test
