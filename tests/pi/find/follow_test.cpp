// Which announced engine-sim engine-panel-find follows: scripts of
// announcements at given times, each target it names checked with a
// set of the script's own that does not answer, against the lines it writes
// and when.
#include "pi/find/follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pi {
namespace {

constexpr std::uint32_t kIpA = 0x0A000001;  // 10.0.0.1
constexpr std::uint32_t kIpB = 0x0A000002;  // 10.0.0.2

struct Heard {
  int atMs;
  std::uint32_t ip;
  const char* name;
  std::uint16_t webPort;
  std::uint16_t tcpPort = 0;
};

// One announcement a second from fromMs to toMs (both included).
std::vector<Heard> EachSecond(int fromMs, int toMs, std::uint32_t ip, const char* name, std::uint16_t webPort,
                              std::uint16_t tcpPort = 0) {
  std::vector<Heard> heard;
  for (int at = fromMs; at <= toMs; at += 1000) heard.push_back({at, ip, name, webPort, tcpPort});
  return heard;
}

std::vector<Heard> Merged(std::vector<std::vector<Heard>> parts) {
  std::vector<Heard> all;
  for (const std::vector<Heard>& part : parts) all.insert(all.end(), part.begin(), part.end());
  std::stable_sort(all.begin(), all.end(), [](const Heard& a, const Heard& b) { return a.atMs < b.atMs; });
  return all;
}

using Silent = std::set<std::pair<std::uint32_t, std::uint16_t>>;

// The lines written, each after the time it was written at ("MS LINE"),
// and each check made ("MS check ADDRESS PORT").
std::vector<std::string> Lines(const std::string& wanted, const std::vector<Heard>& script, const Silent& silent = {},
                               bool withChecks = false) {
  const Clock::time_point start{};
  Follower follower(wanted, start);
  std::vector<std::string> lines;
  for (const Heard& h : script) {
    const panel::HeardAnnouncement heard{h.ip, {h.tcpPort, h.webPort, h.name, "1.0.0"}};
    const Clock::time_point now = start + std::chrono::milliseconds(h.atMs);
    const std::optional<Target> target = follower.Hear(heard, now);
    if (!target) continue;
    if (withChecks) lines.push_back(std::to_string(h.atMs) + " check " + FinderLine(*target));
    const bool answered = silent.count({target->ip, target->webPort}) == 0;
    if (const std::optional<std::string> line = follower.Checked(*target, answered, now)) {
      lines.push_back(std::to_string(h.atMs) + " " + *line);
    }
  }
  return lines;
}

TEST(Follower, FollowsAsAnnouncementsCome) {
  const struct {
    const char* what;
    std::string wanted;
    std::vector<Heard> script;
    std::vector<std::string> lines;
  } cases[] = {
      {"the first heard is followed", "", EachSecond(0, 3000, kIpA, "SIMPC", 8080), {"0 10.0.0.1 8080"}},
      {"a second one is ignored while the first speaks", "",
       Merged({EachSecond(0, 9000, kIpA, "ALPHA", 8080), EachSecond(500, 9500, kIpB, "BRAVO", 8081)}),
       {"0 10.0.0.1 8080"}},
      {"another is taken after 5.5 s of silence", "",
       Merged({EachSecond(0, 2000, kIpA, "ALPHA", 8080), EachSecond(2500, 9500, kIpB, "BRAVO", 8081)}),
       {"0 10.0.0.1 8080", "7500 10.0.0.2 8081"}},
      {"5.5 s exactly", "", {{0, kIpA, "ALPHA", 8080}, {5499, kIpB, "BRAVO", 8081}, {5500, kIpB, "BRAVO", 8081}},
       {"0 10.0.0.1 8080", "5500 10.0.0.2 8081"}},
      {"the same engine-sim on a new address, after the same silence", "",
       Merged({EachSecond(0, 2000, kIpA, "SIMPC", 8080), EachSecond(3000, 9000, kIpB, "simpc", 8080)}),
       {"0 10.0.0.1 8080", "8000 10.0.0.2 8080"}},
      {"the same engine-sim restarted on a new web port", "",
       Merged({EachSecond(0, 2000, kIpA, "SIMPC", 8080), EachSecond(2700, 9700, kIpA, "SIMPC", 8090)}),
       {"0 10.0.0.1 8080", "7700 10.0.0.1 8090"}},
      {"two of one name alternating keep the first through four lost in a row", "",
       Merged({EachSecond(0, 1000, kIpA, "SIMPC", 8080), EachSecond(6000, 20000, kIpA, "SIMPC", 8080),
               EachSecond(500, 20500, kIpB, "SIMPC", 8080)}),
       {"0 10.0.0.1 8080"}},
      {"and switch after five", "",
       Merged({EachSecond(0, 1000, kIpA, "SIMPC", 8080), EachSecond(7000, 20000, kIpA, "SIMPC", 8080),
               EachSecond(500, 20500, kIpB, "SIMPC", 8080)}),
       {"0 10.0.0.1 8080", "6500 10.0.0.2 8080"}},
      {"one engine-sim heard on two addresses keeps the first", "",
       Merged({EachSecond(0, 9000, kIpA, "SIMPC", 8080), EachSecond(10, 9010, kIpB, "SIMPC", 8080)}),
       {"0 10.0.0.1 8080"}},
      {"two of one name on one PC keep the first", "",
       Merged({EachSecond(0, 9000, kIpA, "SIMPC", 8080), EachSecond(600, 9600, kIpA, "SIMPC", 8081)}),
       {"0 10.0.0.1 8080"}},
      {"--name picks its PC, letter case aside", "bravo",
       Merged({EachSecond(0, 9000, kIpA, "ALPHA", 8080), EachSecond(500, 1500, kIpB, "BRAVO", 8081)}),
       {"500 10.0.0.2 8081"}},
      {"--name matches the whole name", "SIM",
       Merged({EachSecond(0, 3000, kIpA, "SIMPC", 8080), EachSecond(200, 3200, kIpB, "SIM", 8081)}),
       {"200 10.0.0.2 8081"}},
      {"announcements without a web port are ignored", "",
       Merged({EachSecond(0, 9000, kIpA, "ALPHA", 0, 8000), EachSecond(3500, 4500, kIpB, "BRAVO", 8081, 8000)}),
       {"3500 10.0.0.2 8081"}},
      {"the followed one without its page again counts as silent", "",
       Merged({EachSecond(0, 1000, kIpA, "ALPHA", 8080), EachSecond(2000, 9000, kIpA, "ALPHA", 0, 8000),
               EachSecond(2500, 9500, kIpB, "BRAVO", 8081)}),
       {"0 10.0.0.1 8080", "6500 10.0.0.2 8081"}},
      {"no second line for the target followed, back after a silence", "",
       Merged({EachSecond(0, 1000, kIpA, "ALPHA", 8080), EachSecond(9000, 10000, kIpA, "ALPHA", 8080)}),
       {"0 10.0.0.1 8080"}},
      {"back to the first is a change", "",
       Merged({EachSecond(0, 1000, kIpA, "ALPHA", 8080), EachSecond(6000, 7000, kIpB, "BRAVO", 8081),
               EachSecond(13000, 14000, kIpA, "ALPHA", 8080)}),
       {"0 10.0.0.1 8080", "7000 10.0.0.2 8081", "13000 10.0.0.1 8080"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.wanted, c.script), c.lines) << c.what;
  }
}

TEST(Follower, OnlyWhatAnsweredIsFollowed) {
  const Silent forger = {{kIpA, 8080}};
  const struct {
    const char* what;
    std::vector<Heard> script;
    std::vector<std::string> lines;
  } cases[] = {
      {"a forger heard first is passed over for the engine-sim heard next",
       Merged({EachSecond(0, 9000, kIpA, "SIMPC", 8080), EachSecond(500, 9500, kIpB, "SIMPC", 8081)}),
       {"0 check 10.0.0.1 8080", "500 check 10.0.0.2 8081", "500 10.0.0.2 8081"}},
      {"alone, it is checked again each 10 s and never followed", EachSecond(0, 25000, kIpA, "SIMPC", 8080),
       {"0 check 10.0.0.1 8080", "10000 check 10.0.0.1 8080", "20000 check 10.0.0.1 8080"}},
      {"beside the one followed, it is not even checked",
       Merged({EachSecond(0, 9000, kIpB, "SIMPC", 8081), EachSecond(300, 9300, kIpA, "SIMPC", 8080)}),
       {"0 check 10.0.0.2 8081", "0 10.0.0.2 8081"}},
      {"nor after the followed one's silence",
       Merged({EachSecond(0, 1000, kIpB, "SIMPC", 8081), EachSecond(300, 19300, kIpA, "SIMPC", 8080)}),
       {"0 check 10.0.0.2 8081", "0 10.0.0.2 8081", "7300 check 10.0.0.1 8080", "17300 check 10.0.0.1 8080"}},
      {"an engine-sim back at an address that failed waits out its rest",
       Merged({EachSecond(0, 2000, kIpA, "SIMPC", 8080), EachSecond(3000, 12000, kIpA, "SIMPC", 8081)}),
       {"0 check 10.0.0.1 8080", "3000 check 10.0.0.1 8081", "3000 10.0.0.1 8081"}},
      {"no address that is not a host's, nor port 0, is even checked",
       {{0, 0x00000000, "SIMPC", 8080}, {100, 0xFFFFFFFF, "SIMPC", 8080}, {200, 0xEFFF4D1C, "SIMPC", 8080},
        {300, 0xF0000001, "SIMPC", 8080}, {400, kIpB, "SIMPC", 0, 8000}, {500, kIpB, "SIMPC", 8081}},
       {"500 check 10.0.0.2 8081", "500 10.0.0.2 8081"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines("", c.script, forger, true), c.lines) << c.what;
  }
}

// Two targets of one name announcing each second, half a second apart
// (where a switch takes the fewest losses either way), each
// announcement lost with probability loss: switches of the line per
// simulated minute, over minutes minutes.
double SwitchesPerMinute(double loss, int minutes, unsigned seed) {
  std::mt19937 random(seed);
  std::bernoulli_distribution lost(loss);
  const Clock::time_point start{};
  Follower follower("", start);
  int lines = 0;
  for (int second = 0; second < minutes * 60; ++second) {
    for (const auto& [ip, offsetMs] : {std::pair{kIpA, 0}, std::pair{kIpB, 500}}) {
      if (lost(random)) continue;
      const Clock::time_point now = start + std::chrono::milliseconds(second * 1000 + offsetMs);
      if (const auto target = follower.Hear({ip, {0, 8080, "SIMPC", "1.0.0"}}, now)) {
        lines += follower.Checked(*target, true, now).has_value() ? 1 : 0;
      }
    }
  }
  return static_cast<double>(lines - 1) / minutes;
}

TEST(Follower, LostAnnouncementsSwitchAsOftenAsFiveLostInARow) {
  // A switch needs the followed one's five announcements after one heard
  // lost in a row, and the other heard before it again: 60 (1 - p) p^5 /
  // (1 + p) a minute, at 5 % about 1.7e-5 (once in 41 days). Measured where
  // it is frequent enough to count.
  const struct {
    double loss;
    int minutes;
  } cases[] = {{0.3, 2000}, {0.4, 500}};
  for (const auto& c : cases) {
    const double expected = 60 * (1 - c.loss) * std::pow(c.loss, 5) / (1 + c.loss);
    const double measured = SwitchesPerMinute(c.loss, c.minutes, 2027);
    EXPECT_NEAR(measured, expected, 0.2 * expected) << "switches a minute at " << c.loss * 100 << " % loss";
  }
  EXPECT_EQ(SwitchesPerMinute(0.05, 600, 2027), 0) << "switches a minute at 5 % loss";
}

TEST(Follower, ReopensAfterTenSecondsOfNothingThatCounts) {
  const Clock::time_point start{};
  const auto at = [start](int ms) { return start + std::chrono::milliseconds(ms); };
  Follower follower("ALPHA", start);
  EXPECT_EQ(follower.ReopenAt(), at(10000));
  follower.Hear({kIpA, {0, 8080, "ALPHA", "1.0.0"}}, at(3000));
  EXPECT_EQ(follower.ReopenAt(), at(13000)) << "after an announcement that counts";
  follower.Hear({kIpB, {0, 8081, "BRAVO", "1.0.0"}}, at(4000));
  follower.Hear({kIpA, {8000, 0, "ALPHA", "1.0.0"}}, at(5000));
  EXPECT_EQ(follower.ReopenAt(), at(13000)) << "after another PC's and one without a web port";
  follower.Reopened(at(13000));
  EXPECT_EQ(follower.ReopenAt(), at(23000)) << "after opening again";
}

}  // namespace
}  // namespace pi
