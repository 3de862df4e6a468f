// engine-sim's announcement datagram: what it encodes to, that ours comes
// back whole, that every other datagram is refused, and that texts too long
// or unprintable are cut and mended rather than overrun.
#include "data/announcement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace panel {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Of(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::string Describe(const std::optional<Announcement>& a) {
  if (!a) return "refused";
  return "tcp " + std::to_string(a->tcpPort) + " web " + std::to_string(a->webPort) + " name '" + a->name +
         "' version '" + a->version + "'";
}

std::optional<Announcement> Parse(const Bytes& bytes) { return ParseAnnouncement(bytes.data(), bytes.size()); }

TEST(Announcement, EncodesByteForByte) {
  const Bytes expected = {'E', 'P', 'A', 'N', 1, 0x1F, 0x40, 0x1F, 0x90, 5, 'S', 'I', 'M', 'P', 'C', 5,
                          '1', '.', '0', '.', '0'};
  EXPECT_EQ(EncodeAnnouncement({8000, 8080, "SIMPC", "1.0.0"}), expected);
}

TEST(Announcement, OursRoundTrips) {
  const Announcement cases[] = {
      {8000, 8080, "SIMPC", "1.0.0"},
      {65535, 0, "a", "1"},
      {0, 1, std::string(kMostNameBytes, 'n'), std::string(kMostVersionBytes, 'v')},
      {28770, 49707, "flight-sim.home", "1.0.0-rc1"},
  };
  for (const Announcement& a : cases) {
    const Bytes datagram = EncodeAnnouncement(a);
    EXPECT_EQ(datagram.size(), 11 + a.name.size() + a.version.size()) << Describe(a);
    EXPECT_EQ(Describe(Parse(datagram)), Describe(a));
  }
}

TEST(Announcement, TextsAreCutAndMendedNeverOverrun) {
  struct Case {
    Announcement sent;
    std::string name;
    std::string version;
  };
  const Case cases[] = {
      {{8000, 0, std::string(200, 'N'), "1.0.0"}, std::string(kMostNameBytes, 'N'), "1.0.0"},
      {{8000, 0, "PC", std::string(40, '9')}, "PC", std::string(kMostVersionBytes, '9')},
      {{8000, 0, "", ""}, "?", "?"},
      {{8000, 0, "my pc\t\x7F\xC3\xA9", "1 0"}, "my?pc????", "1?0"},
  };
  for (const Case& c : cases) {
    const Bytes datagram = EncodeAnnouncement(c.sent);
    EXPECT_LE(datagram.size(), kMostAnnouncementBytes);
    const std::optional<Announcement> back = Parse(datagram);
    EXPECT_EQ(Describe(back), Describe(Announcement{8000, 0, c.name, c.version})) << "sent '" << c.sent.name << "'";
  }
}

TEST(Announcement, EveryForeignDatagramIsRefused) {
  const Bytes ours = EncodeAnnouncement({8000, 8080, "SIMPC", "1.0.0"});
  auto with = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = ours;
    bytes[at] = value;
    return bytes;
  };
  Bytes longer = ours;
  longer.push_back('x');
  Bytes xplaneBeacon = Of(std::string("BECN\0", 5));
  xplaneBeacon.insert(xplaneBeacon.end(), {1, 2, 1, 0, 0, 0, 0x24, 0xD4, 1, 0, 1, 0, 0, 0, 0x68, 0xBF, 'P', 'C', 0});
  const struct {
    const char* what;
    Bytes bytes;
  } cases[] = {
      {"empty", {}},
      {"the tag alone", Of("EPAN")},
      {"cut before the name's length", Bytes(ours.begin(), ours.begin() + 9)},
      {"cut inside the name", Bytes(ours.begin(), ours.begin() + 12)},
      {"cut before the version's length", Bytes(ours.begin(), ours.begin() + 15)},
      {"cut inside the version", Bytes(ours.begin(), ours.end() - 1)},
      {"a byte too many", longer},
      {"wrong tag", with(0, 'X')},
      {"lower-case tag", with(3, 'n')},
      {"format version 0", with(4, 0)},
      {"format version 2", with(4, 2)},
      {"name length 0", with(9, 0)},
      {"name length 64", with(9, 64)},
      {"name length past the end", with(9, 30)},
      {"name with a blank", with(11, ' ')},
      {"name with a zero byte", with(11, 0)},
      {"name with a byte above 0x7E", with(11, 0xC3)},
      {"version length 0", with(15, 0)},
      {"version length 16", with(15, 16)},
      {"version with a control byte", with(16, '\n')},
      {"both ports 0", [&] {
         Bytes b = ours;
         b[5] = b[6] = b[7] = b[8] = 0;
         return b;
       }()},
      {"X-Plane's beacon", xplaneBeacon},
      {"a text", Of("M-SEARCH * HTTP/1.1\r\nHOST: 239.255.255.250:1900\r\n\r\n")},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Describe(Parse(c.bytes)), "refused") << c.what;
  }
  EXPECT_EQ(Describe(ParseAnnouncement(nullptr, 0)), "refused");
}

TEST(Announcement, OnePortIsEnough) {
  const Bytes webOnly = EncodeAnnouncement({0, 8080, "PC", "1"});
  EXPECT_EQ(Describe(Parse(webOnly)), "tcp 0 web 8080 name 'PC' version '1'");
}

}  // namespace
}  // namespace panel
