#include "engine_sim/sources/xplane/xplane_beacon.h"

#include <cstring>

#include "data/link_block.h"
#include "lan/ipv4_text.h"

namespace engine_sim {

namespace {

constexpr std::size_t kHeaderSize = 5;       // "BECN" and a zero byte
constexpr std::size_t kPortEnd = 21;         // the fields up to and with the port
constexpr std::size_t kNameStart = kPortEnd;

std::uint16_t GetU16(const std::byte* at) {
  return static_cast<std::uint16_t>(std::to_integer<unsigned>(at[0]) | std::to_integer<unsigned>(at[1]) << 8);
}

const char* RoleName(std::uint32_t role) {
  switch (static_cast<XPlaneRole>(role)) {
    case XPlaneRole::kMaster:
      return "master";
    case XPlaneRole::kExternalVisual:
      return "external visual";
    case XPlaneRole::kInstructorStation:
      return "instructor station";
  }
  return "role unknown";
}

}  // namespace

std::optional<XPlaneBeacon> ParseXPlaneBeacon(std::span<const std::byte> datagram) {
  if (datagram.size() < kPortEnd || std::memcmp(datagram.data(), "BECN", kHeaderSize) != 0 ||
      datagram[5] != std::byte{1}) {
    return std::nullopt;
  }
  const std::byte* at = datagram.data();
  XPlaneBeacon beacon;
  beacon.minorVersion = std::to_integer<std::uint8_t>(at[6]);
  beacon.hostId = static_cast<std::int32_t>(panel::GetU32(at + 7));
  beacon.version = static_cast<std::int32_t>(panel::GetU32(at + 11));
  beacon.role = panel::GetU32(at + 15);
  beacon.port = GetU16(at + 19);
  const std::span<const std::byte> rest = datagram.subspan(kNameStart);
  std::size_t nameLength = 0;
  while (nameLength < rest.size() && rest[nameLength] != std::byte{0}) ++nameLength;
  beacon.name.assign(reinterpret_cast<const char*>(rest.data()), nameLength);
  const std::size_t after = kNameStart + nameLength + 1;  // past the zero byte
  if (beacon.minorVersion >= 2 && after + 2 <= datagram.size()) beacon.furtherPort = GetU16(at + after);
  return beacon;
}

std::string DescribeXPlane(const XPlaneBeacon& beacon, std::uint32_t ip) {
  std::string name = beacon.name;
  for (char& c : name) {
    if (c < 0x20 || c > 0x7E) c = '?';
  }
  const std::int32_t v = beacon.version;
  return "X-Plane " + std::to_string(v / 10000) + "." + std::to_string(v / 100 % 100) + "." +
         std::to_string(v % 100) + " found at " + lan::DottedIPv4(ip) + ":" + std::to_string(beacon.port) + " (" +
         RoleName(beacon.role) + ", name " + name + ")";
}

}  // namespace engine_sim
