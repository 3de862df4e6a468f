// A stand-in for the beacons of one or more X-Planes, for tests: sends
// each announced X-Plane's beacon (major version 1, minor version 2, as
// X-Plane 12 does) every kBeaconStandInPeriod to one address, which tests
// keep on this PC (127.0.0.1, or the multicast group inside a network
// namespace of their own). The beacons come from 127.0.0.1: the X-Planes
// announced are on this PC.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lan/udp_socket.h"

namespace panel::test {

inline constexpr std::chrono::milliseconds kBeaconStandInPeriod{100};

struct AnnouncedXPlane {
  std::uint16_t port = 0;    // where it receives
  std::uint32_t role = 1;    // 1 master, 2 external visual, 3 instructor station
  std::string name = "STANDIN";
  std::int32_t version = 120100;
};

// The beacon of xplane as X-Plane 12 sends it.
std::vector<std::byte> BeaconDatagram(const AnnouncedXPlane& xplane);

class BeaconStandIn {
 public:
  // Announces nothing until Announce. Throws std::runtime_error when no
  // socket can be opened.
  explicit BeaconStandIn(const lan::UdpAddress& to);
  ~BeaconStandIn();
  BeaconStandIn(const BeaconStandIn&) = delete;
  BeaconStandIn& operator=(const BeaconStandIn&) = delete;

  // From now on announces these X-Planes (none: stays silent).
  void Announce(const std::vector<AnnouncedXPlane>& xplanes);

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace panel::test
