#include "pi/find/follow.h"

#include <utility>

#include "data/server_search.h"

namespace pi {

namespace {

// Whether announcement comes from the PC named name, letter case aside.
bool Named(const std::string& name, const panel::Announcement& announcement) {
  return panel::Answers(panel::ServerSearch{name, false}, announcement);
}

}  // namespace

Follower::Follower(std::string name, Clock::time_point start) : wanted_(std::move(name)), lastCounted_(start) {}

std::optional<std::string> Follower::Hear(const panel::HeardAnnouncement& heard, Clock::time_point now) {
  const panel::Announcement& announcement = heard.announcement;
  if (announcement.webPort == 0 || !Named(wanted_, announcement)) return std::nullopt;
  lastCounted_ = now;
  if (followed_ && heard.ip == followed_->ip && announcement.webPort == followed_->webPort) {
    followed_->lastHeard = now;
    return std::nullopt;
  }
  if (followed_) {
    const Clock::duration wait =
        Named(followed_->name, announcement) ? Clock::duration(kMovedAfter) : Clock::duration(kOtherAfter);
    if (now - followed_->lastHeard < wait) return std::nullopt;
  }
  followed_ = Target{announcement.name, heard.ip, announcement.webPort, now};
  return panel::DottedAddress(heard.ip) + " " + std::to_string(announcement.webPort);
}

}  // namespace pi
