// Which announced engine-sim the card image's kiosk follows, as pure code of
// the announcements heard (data/announcement.h) and the times they came:
// engine-panel-find feeds it, and writes each line it returns.
//
// Only announcements with a web port count, and with a name wanted only
// those of the PC of that name (letter case aside, as data/server_search.h
// matches). The first heard is followed. The one followed is an engine-sim
// by its name, at an address and web port (the target): another engine-sim
// is taken once the followed has been silent for kOtherAfter; the followed
// engine-sim's own new address or web port (a new lease, a restart) once its
// target has been silent for kMovedAfter. That is a single missed
// announcement (they come each second): an engine-sim heard on two
// addresses (out of two interfaces) or two engine-sims of one name on one
// PC keep the first target instead of turning the kiosk over each second.
// Not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "data/announcement_receiver.h"

namespace pi {

using Clock = panel::AnnouncementReceiver::Clock;

// How long the followed engine-sim is silent before another is taken.
inline constexpr std::chrono::seconds kOtherAfter{5};
// How long the followed target is silent before the same engine-sim is taken
// at its new address or web port: more than the second between announcements.
inline constexpr std::chrono::milliseconds kMovedAfter{1500};
// How long nothing that counts is heard before the receiver is opened again
// (to join the group on interfaces that came up since).
inline constexpr std::chrono::seconds kReopenAfter{10};

class Follower {
 public:
  // name: the PC's name wanted, empty for any; start: when listening began.
  Follower(std::string name, Clock::time_point start);

  // An announcement heard at now (not before the last time given). The
  // line to write when the target followed changes with it,
  // "ADDRESS WEBPORT" (dotted IPv4, decimal port, no line end); nothing
  // when it stays as it was.
  std::optional<std::string> Hear(const panel::HeardAnnouncement& heard, Clock::time_point now);

  // When the receiver is to be opened again: kReopenAfter after the last
  // announcement that counted, or after the last opening.
  Clock::time_point ReopenAt() const { return lastCounted_ + kReopenAfter; }
  // The receiver was opened again at now.
  void Reopened(Clock::time_point now) { lastCounted_ = now; }

 private:
  struct Target {
    std::string name;
    std::uint32_t ip = 0;  // host byte order
    std::uint16_t webPort = 0;
    Clock::time_point lastHeard;
  };

  std::string wanted_;
  std::optional<Target> followed_;
  Clock::time_point lastCounted_;
};

}  // namespace pi
