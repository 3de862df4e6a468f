#include "engine_sim/sources/xplane/xplane_finder.h"

#include <algorithm>

#include "engine_sim/sources/xplane/xplane_protocol.h"

namespace engine_sim {

namespace {

bool IsMaster(const XPlaneBeacon& beacon) { return beacon.role == static_cast<std::uint32_t>(XPlaneRole::kMaster); }

}  // namespace

void XPlaneFinder::Heard(const XPlaneBeacon& beacon, std::uint32_t ip, Clock::time_point now) {
  if (beacon.hostId != kXPlaneHostId) return;
  const lan::UdpAddress address{ip, beacon.port};
  const auto known = std::find_if(announced_.begin(), announced_.end(),
                                  [&](const Announced& a) { return a.address == address; });
  if (known == announced_.end()) {
    announced_.push_back({address, beacon, now, now});
  } else {
    known->beacon = beacon;
    known->lastHeard = now;
  }
}

const XPlaneFinder::Announced* XPlaneFinder::Best(Clock::time_point now, const lan::UdpAddress* except) const {
  const Announced* best = nullptr;
  for (const Announced& a : announced_) {
    if (now - a.lastHeard >= kBeaconForgotten || (except != nullptr && a.address == *except)) continue;
    const bool master = IsMaster(a.beacon);
    const bool bestMaster = best != nullptr && IsMaster(best->beacon);
    if (best == nullptr || (master && !bestMaster) || (master == bestMaster && a.firstHeard < best->firstHeard)) {
      best = &a;
    }
  }
  return best;
}

std::optional<XPlaneFinder::Change> XPlaneFinder::Next(Clock::time_point now, bool silent) {
  std::erase_if(announced_, [now](const Announced& a) { return now - a.lastHeard >= kBeaconForgotten; });
  if (!followedSince_) followedSince_ = now;
  const Announced* next = nullptr;
  if (!followingAnnounced_) {
    next = Best(now, nullptr);
  } else {
    const auto current = std::find_if(announced_.begin(), announced_.end(),
                                      [&](const Announced& a) { return a.address == followed_; });
    const bool currentMaster = current != announced_.end() && IsMaster(current->beacon);
    const Announced* other = Best(now, &followed_);
    const bool otherMaster = other != nullptr && IsMaster(other->beacon);
    const bool quiet = silent && now - *followedSince_ >= kXPlaneGoneAfter;
    // A master left for its silence whose beacon still lingers is not
    // followed again: only one heard since.
    const bool newMaster = otherMaster && !currentMaster && other->lastHeard > *followedSince_;
    if (other != nullptr && (newMaster || quiet)) next = other;
  }
  if (next == nullptr) return std::nullopt;
  followed_ = next->address;
  followingAnnounced_ = true;
  followedSince_ = now;
  return Change{next->address, DescribeXPlane(next->beacon, next->address.ip)};
}

}  // namespace engine_sim
