// X-Plane's beacon as pure code: the datagrams of the beacon's versions
// (each read from exactly its own bytes), the ones to ignore, the line shown
// to the user, and which announced X-Plane is followed when.
#include "engine_sim/sources/xplane/xplane_beacon.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_sim/sources/xplane/xplane_finder.h"
#include "engine_sim/sources/xplane/xplane_protocol.h"

namespace engine_sim {
namespace {

using namespace std::chrono_literals;

// A beacon written out byte by byte: header, major, minor, host id 1,
// version 120100 (0x0001D524), role, port 49000 (0xBF68), then tail.
std::vector<std::byte> Beacon(std::uint8_t major, std::uint8_t minor, std::uint8_t role, const std::string& tail) {
  std::vector<std::byte> bytes;
  for (const int b : std::initializer_list<int>{'B', 'E', 'C', 'N', 0, int{major}, int{minor}, 1, 0, 0, 0, 0x24, 0xD5, 0x01, 0x00, int{role}, 0,
                      0, 0, 0x68, 0xBF}) {
    bytes.push_back(static_cast<std::byte>(b));
  }
  for (const char c : tail) bytes.push_back(static_cast<std::byte>(c));
  return bytes;
}

std::vector<std::byte> WithoutLastByte(std::vector<std::byte> bytes) {
  bytes.pop_back();
  return bytes;
}

TEST(XPlaneBeacon, EachVersionReadFromItsOwnBytesOnly) {
  const std::string z(1, '\0');
  std::vector<std::byte> otherHeader = Beacon(1, 1, 1, "SIM" + z);
  otherHeader[3] = std::byte{'X'};
  const struct {
    const char* what;
    std::vector<std::byte> bytes;
    bool taken;
    std::string name;
    std::optional<std::uint16_t> furtherPort;
  } cases[] = {
      {"minor 1", Beacon(1, 1, 1, "SIMPC" + z), true, "SIMPC", std::nullopt},
      {"minor 2 with the further port", Beacon(1, 2, 1, "SIMPC" + z + "\x99\xC0"), true, "SIMPC", 0xC099},
      {"minor 2 cut before the further port", Beacon(1, 2, 1, "SIMPC" + z + "\x99"), true, "SIMPC", std::nullopt},
      {"a later, longer datagram", Beacon(1, 7, 1, "SIMPC" + z + "\x99\xC0" + "more to come"), true, "SIMPC", 0xC099},
      {"name without its zero", Beacon(1, 1, 1, "SIMPC"), true, "SIMPC", std::nullopt},
      {"no name at all", Beacon(1, 1, 1, ""), true, "", std::nullopt},
      {"cut short before the port", WithoutLastByte(Beacon(1, 1, 1, "")), false, "", std::nullopt},
      {"major version 2", Beacon(2, 1, 1, "SIMPC" + z), false, "", std::nullopt},
      {"major version 0", Beacon(0, 1, 1, "SIMPC" + z), false, "", std::nullopt},
      {"another header", otherHeader, false, "", std::nullopt},
      {"empty", {}, false, "", std::nullopt},
  };
  for (const auto& c : cases) {
    // Guard bytes after the datagram: a name's end and a further port to find
    // if anything read past it.
    std::vector<std::byte> area = c.bytes;
    for (const char g : std::string("GUARD") + z + "\x11\x22") area.push_back(static_cast<std::byte>(g));
    const std::optional<XPlaneBeacon> beacon = ParseXPlaneBeacon(std::span(area).first(c.bytes.size()));
    ASSERT_EQ(beacon.has_value(), c.taken) << c.what;
    if (!beacon) continue;
    EXPECT_EQ(beacon->hostId, 1) << c.what;
    EXPECT_EQ(beacon->version, 120100) << c.what;
    EXPECT_EQ(beacon->role, 1u) << c.what;
    EXPECT_EQ(beacon->port, 49000) << c.what;
    EXPECT_EQ(beacon->name, c.name) << c.what;
    EXPECT_EQ(beacon->furtherPort, c.furtherPort) << c.what;
  }
}

TEST(XPlaneBeacon, DescribedForTheUser) {
  XPlaneBeacon beacon;
  beacon.version = 120100;
  beacon.role = 1;
  beacon.port = 49000;
  beacon.name = "SIMPC";
  const std::uint32_t ip = 0xC0A8011E;  // 192.168.1.30
  EXPECT_EQ(DescribeXPlane(beacon, ip), "X-Plane 12.1.0 found at 192.168.1.30:49000 (master, name SIMPC)");
  beacon.version = 114102;
  beacon.role = 2;
  beacon.name = "VIS\x1b[2J\n";
  EXPECT_EQ(DescribeXPlane(beacon, ip), "X-Plane 11.41.2 found at 192.168.1.30:49000 (external visual, name VIS?[2J?)")
      << "control bytes of the name are not printed";
  beacon.role = 9;
  EXPECT_NE(DescribeXPlane(beacon, ip).find("(role unknown,"), std::string::npos);
}

XPlaneBeacon Announcing(std::uint16_t port, XPlaneRole role, std::int32_t host = kXPlaneHostId) {
  XPlaneBeacon beacon;
  beacon.hostId = host;
  beacon.version = 120100;
  beacon.role = static_cast<std::uint32_t>(role);
  beacon.port = port;
  beacon.name = "PC" + std::to_string(port);
  return beacon;
}

constexpr lan::UdpAddress kFallback{lan::kLoopbackIp, kXPlanePort};
constexpr std::uint32_t kA = 0x0A000001, kB = 0x0A000002;  // 10.0.0.1, 10.0.0.2

TEST(XPlaneFinder, FallbackUntilABeaconThenTheMaster) {
  const XPlaneFinder::Clock::time_point t{};
  XPlaneFinder finder(kFallback);
  EXPECT_FALSE(finder.Next(t, true)) << "nothing heard: the fallback";
  EXPECT_EQ(finder.Followed(), kFallback);
  finder.Heard(Announcing(49000, XPlaneRole::kMaster, 2), kA, t);
  EXPECT_FALSE(finder.Next(t, true)) << "not X-Plane but another host";

  finder.Heard(Announcing(49010, XPlaneRole::kExternalVisual), kA, t + 1s);
  const auto first = finder.Next(t + 1s, false);
  ASSERT_TRUE(first) << "the first one announced, though the fallback answers";
  EXPECT_EQ(first->address, (lan::UdpAddress{kA, 49010}));
  EXPECT_EQ(first->description, "X-Plane 12.1.0 found at 10.0.0.1:49010 (external visual, name PC49010)");
  EXPECT_FALSE(finder.Next(t + 1100ms, false));

  finder.Heard(Announcing(49000, XPlaneRole::kMaster), kB, t + 1200ms);
  const auto master = finder.Next(t + 1200ms, false);
  ASSERT_TRUE(master) << "a master over an external visual that answers";
  EXPECT_EQ(master->address, (lan::UdpAddress{kB, 49000}));
  finder.Heard(Announcing(49010, XPlaneRole::kExternalVisual), kA, t + 1300ms);
  EXPECT_FALSE(finder.Next(t + 1300ms, true)) << "silent for less than a second since it was chosen";
  EXPECT_EQ(finder.Followed(), (lan::UdpAddress{kB, 49000}));
}

TEST(XPlaneFinder, ASilentOneIsLeftForAnotherAnnounced) {
  const XPlaneFinder::Clock::time_point t{};
  XPlaneFinder finder(kFallback);
  finder.Heard(Announcing(49000, XPlaneRole::kMaster), kA, t);
  ASSERT_TRUE(finder.Next(t, false));
  EXPECT_FALSE(finder.Next(t + 3s, true)) << "silent, but nothing else announced";
  finder.Heard(Announcing(49000, XPlaneRole::kExternalVisual), kB, t + 3s);
  EXPECT_FALSE(finder.Next(t + 3s, false)) << "an external visual does not displace a master that answers";
  const auto next = finder.Next(t + 3100ms, true);
  ASSERT_TRUE(next) << "the master went silent";
  EXPECT_EQ(next->address, (lan::UdpAddress{kB, 49000}));
  // The first master's beacon stops; only the second X-Plane is heard. The
  // master's last beacon, before it went silent, does not call it back.
  for (auto at = t + 4s; at <= t + 12s; at += 1s) {
    finder.Heard(Announcing(49000, XPlaneRole::kExternalVisual), kB, at);
    EXPECT_FALSE(finder.Next(at, false));
  }
  finder.Heard(Announcing(49000, XPlaneRole::kMaster), kA, t + 13s);
  const auto back = finder.Next(t + 13s, false);
  ASSERT_TRUE(back) << "a master announced again";
  EXPECT_EQ(back->address, (lan::UdpAddress{kA, 49000}));
}

}  // namespace
}  // namespace engine_sim
