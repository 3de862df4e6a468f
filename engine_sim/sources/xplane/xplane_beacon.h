// X-Plane's beacon, as pure code over caller-owned bytes: every running
// X-Plane announces itself about once a second by UDP multicast to
// kBeaconGroup port kBeaconPort.
//
// A beacon is "BECN" and a zero byte, then little-endian: the beacon's major
// version (uint8, 1) and minor version (uint8, 1 or 2), the host id (int32,
// 1 = X-Plane), X-Plane's version (int32, e.g. 120100 for 12.1.0), its role
// (uint32, XPlaneRole), the UDP port it receives on (uint16), the computer's
// name up to a zero byte, and from minor version 2 a further port (uint16).
// Later versions may add more: whatever follows what is known is ignored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace engine_sim {

inline constexpr std::uint32_t kBeaconGroup = 0xEFFF0101;  // 239.255.1.1
inline constexpr std::uint16_t kBeaconPort = 49707;
inline constexpr std::int32_t kXPlaneHostId = 1;
// For tests: the environment variable that gives another beacon port; the
// beacons are then taken on 127.0.0.1 only, without joining the group, so
// that nothing a test does reaches the network.
inline constexpr char kBeaconPortVariable[] = "ENGINE_SIM_XPLANE_BEACON_PORT";

enum class XPlaneRole : std::uint32_t { kMaster = 1, kExternalVisual = 2, kInstructorStation = 3 };

struct XPlaneBeacon {
  std::uint8_t minorVersion = 0;
  std::int32_t hostId = 0;
  std::int32_t version = 0;  // 120100 for 12.1.0
  std::uint32_t role = 0;    // an XPlaneRole, or a role of a later X-Plane
  std::uint16_t port = 0;    // where it receives
  std::string name;          // as sent, up to its zero byte or the datagram's end
  std::optional<std::uint16_t> furtherPort;  // minor version 2 on
};

// The beacon in datagram; nothing for another header, a major version other
// than 1, or a datagram cut short before the port. A name without its zero
// byte runs to the datagram's end (and no further port is read). Reads
// nothing outside datagram.
std::optional<XPlaneBeacon> ParseXPlaneBeacon(std::span<const std::byte> datagram);

// One line for the user: "X-Plane 12.1.0 found at 192.168.1.30:49000
// (master, name SIMPC)", ip in host byte order. Bytes of the name that are
// not printable ASCII show as '?'.
std::string DescribeXPlane(const XPlaneBeacon& beacon, std::uint32_t ip);

}  // namespace engine_sim
