// engine-sim's announcement on the LAN, as pure code over caller-owned bytes:
// while it serves beyond loopback, engine-sim multicasts one datagram a second
// to kAnnouncementGroup port kAnnouncementPort, and a panel set to find it
// takes the address the datagram came from and the ports it names.
//
// The datagram, integers big-endian:
//   0  4  the tag "EPAN"
//   4  1  format version, 1
//   5  2  the data server's (TCP) port, 0 when none
//   7  2  the web port, 0 when none
//   9  1  N, the length of the PC's name, 1..kMostNameBytes
//  10  N  the PC's name, printable ASCII (0x21..0x7E)
// 10+N 1  M, the length of the version text, 1..kMostVersionBytes
// 11+N M  engine-sim's version, printable ASCII
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace panel {

inline constexpr char kAnnouncementGroupText[] = "239.255.77.28";
inline constexpr std::uint32_t kAnnouncementGroup = 0xEFFF4D1C;  // the same, host byte order
inline constexpr std::uint16_t kAnnouncementPort = 28777;
inline constexpr std::size_t kMostNameBytes = 63;
inline constexpr std::size_t kMostVersionBytes = 15;
// The longest datagram: the fixed fields, both lengths and both texts at their limits.
inline constexpr std::size_t kMostAnnouncementBytes = 11 + kMostNameBytes + kMostVersionBytes;

struct Announcement {
  std::uint16_t tcpPort = 0;  // 0: no data server
  std::uint16_t webPort = 0;  // 0: no web page
  std::string name;           // the PC's name
  std::string version;        // engine-sim's version, e.g. "1.0.0"

  bool operator==(const Announcement&) const = default;
};

// The datagram for announcement. The name and the version are cut to
// kMostNameBytes and kMostVersionBytes, each byte outside 0x21..0x7E becomes
// '?', and an empty text becomes "?", so the result always parses.
std::vector<std::uint8_t> EncodeAnnouncement(const Announcement& announcement);

// The announcement in size bytes at bytes; nothing unless the datagram is
// exactly one of ours (tag, version 1, both lengths in range, every text
// byte printable, no byte more or less) and names at least one port. Reads
// nothing outside the size bytes.
std::optional<Announcement> ParseAnnouncement(const std::uint8_t* bytes, std::size_t size);

}  // namespace panel
