#include "pi/find/follow.h"

#include <utility>

#include "data/server_search.h"
#include "lan/ipv4_text.h"

namespace pi {

std::string FinderLine(const Target& target) {
  return lan::DottedIPv4(target.ip) + " " + std::to_string(target.webPort);
}

Follower::Follower(std::string name, Clock::time_point start) : wanted_(std::move(name)), lastCounted_(start) {}

std::optional<Target> Follower::Hear(const panel::HeardAnnouncement& heard, Clock::time_point now) {
  const panel::Announcement& announcement = heard.announcement;
  if (announcement.webPort == 0 || !panel::IsHostAddress(heard.ip) ||
      !panel::Answers(panel::ServerSearch{wanted_, false}, announcement)) {
    return std::nullopt;
  }
  lastCounted_ = now;
  const Target target{heard.ip, announcement.webPort};
  if (followed_ && target == *followed_) {
    lastHeard_ = now;
    return std::nullopt;
  }
  if ((followed_ && now - lastHeard_ < kSwitchAfter) || failed_.Lately(target.ip, target.webPort, now)) {
    return std::nullopt;
  }
  return target;
}

std::optional<std::string> Follower::Checked(const Target& target, bool answered, Clock::time_point now) {
  if (!answered) {
    failed_.Failed(target.ip, target.webPort, now);
    return std::nullopt;
  }
  followed_ = target;
  lastHeard_ = now;
  return FinderLine(target);
}

}  // namespace pi
