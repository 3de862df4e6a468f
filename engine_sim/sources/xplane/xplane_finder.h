// Which X-Plane engine-sim follows when no address was given, as pure code
// of the beacons heard and the time it is given. Not thread-safe: the
// caller guards it.
//
// Until a beacon is heard it follows the fallback (X-Plane on this PC, whose
// multicast may be blocked). Then it follows the X-Plane announced, the
// master when several are: a master heard while it follows another
// X-Plane is followed at once. When the X-Plane it follows has been silent
// for kXPlaneGoneAfter (counted from when it began following it) and
// another is announced, it follows that one. An X-Plane whose beacon has not
// been heard for kBeaconForgotten counts as no longer announced.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine_sim/sources/xplane/xplane_beacon.h"
#include "lan/udp_socket.h"

namespace engine_sim {

inline constexpr std::chrono::seconds kBeaconForgotten{5};

class XPlaneFinder {
 public:
  using Clock = std::chrono::steady_clock;

  explicit XPlaneFinder(const lan::UdpAddress& fallback) : followed_(fallback) {}

  // A beacon heard from ip at now; beacons of other hosts than X-Plane
  // are ignored.
  void Heard(const XPlaneBeacon& beacon, std::uint32_t ip, Clock::time_point now);

  // The X-Plane to follow from now when it is another than the one followed
  // so far, with DescribeXPlane's line for it; nothing to keep following the
  // same one. silent: the followed X-Plane has sent nothing for
  // kXPlaneGoneAfter.
  struct Change {
    lan::UdpAddress address;
    std::string description;
  };
  std::optional<Change> Next(Clock::time_point now, bool silent);

  const lan::UdpAddress& Followed() const { return followed_; }

 private:
  struct Announced {
    lan::UdpAddress address;
    XPlaneBeacon beacon;
    Clock::time_point firstHeard;
    Clock::time_point lastHeard;
  };

  // The one to follow among those announced at now, other than except;
  // nothing when there is none.
  const Announced* Best(Clock::time_point now, const lan::UdpAddress* except) const;

  lan::UdpAddress followed_;
  bool followingAnnounced_ = false;
  std::optional<Clock::time_point> followedSince_;
  std::vector<Announced> announced_;
};

}  // namespace engine_sim
