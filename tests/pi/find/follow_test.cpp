// Which announced engine-sim engine-panel-find follows: scripts of
// announcements at given times, against the lines it writes and when.
#include "pi/find/follow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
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

// The lines written, each after the time it was written at ("MS LINE").
std::vector<std::string> Lines(const std::string& wanted, const std::vector<Heard>& script) {
  const Clock::time_point start{};
  Follower follower(wanted, start);
  std::vector<std::string> lines;
  for (const Heard& h : script) {
    const panel::HeardAnnouncement heard{h.ip, {h.tcpPort, h.webPort, h.name, "1.0.0"}};
    if (const std::optional<std::string> line = follower.Hear(heard, start + std::chrono::milliseconds(h.atMs))) {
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
      {"another is taken after 5 s of silence", "",
       Merged({EachSecond(0, 2000, kIpA, "ALPHA", 8080), EachSecond(2500, 9500, kIpB, "BRAVO", 8081)}),
       {"0 10.0.0.1 8080", "7500 10.0.0.2 8081"}},
      {"5 s exactly", "", {{0, kIpA, "ALPHA", 8080}, {4999, kIpB, "BRAVO", 8081}, {5000, kIpB, "BRAVO", 8081}},
       {"0 10.0.0.1 8080", "5000 10.0.0.2 8081"}},
      {"the same engine-sim on a new address, after one missed announcement", "",
       Merged({EachSecond(0, 2000, kIpA, "SIMPC", 8080), EachSecond(3000, 6000, kIpB, "simpc", 8080)}),
       {"0 10.0.0.1 8080", "4000 10.0.0.2 8080"}},
      {"the same engine-sim restarted on a new web port", "",
       Merged({EachSecond(0, 2000, kIpA, "SIMPC", 8080), EachSecond(2700, 6700, kIpA, "SIMPC", 8090)}),
       {"0 10.0.0.1 8080", "3700 10.0.0.1 8090"}},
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
       {"0 10.0.0.1 8080", "6000 10.0.0.2 8081", "13000 10.0.0.1 8080"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Lines(c.wanted, c.script), c.lines) << c.what;
  }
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
