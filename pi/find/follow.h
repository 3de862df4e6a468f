// Which announced engine-sim the card image's kiosk follows, as pure code of
// the announcements heard (data/announcement.h), the times they came and
// the outcome of each check (data/engine_sim_check.h): engine-panel-find
// feeds it, checks what it names, and writes each line it returns.
//
// Only announcements with a web port from a host address count
// (data/server_search.h's IsHostAddress), and with a name wanted only those
// of the PC of that name (letter case aside, as data/server_search.h
// matches). A target, an address and web port, is followed only once an
// engine-sim answered there: a forged datagram from an address that serves
// nothing is never followed, and one that failed its check is not checked
// again for kCheckAgainAfter. The first target that answers is followed;
// another, whatever its name, once the followed target has been silent for
// kSwitchAfter. Two targets of one name (a PC on cable and Wi-Fi, two
// engine-sims on one PC) keep the first through lost announcements.
// Not thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "data/announcement_receiver.h"
#include "data/engine_sim_check.h"

namespace pi {

using Clock = panel::AnnouncementReceiver::Clock;

// How long the followed target is silent before another is taken.
// Announcements come each second: at least five lost in a row, with half
// a second to spare for late ones. At 5 % loss two of one name switch
// about once in 59,000 minutes (41 days).
inline constexpr std::chrono::milliseconds kSwitchAfter{5500};
// How long nothing that counts is heard before the receiver is opened again
// (to join the group on interfaces that came up since).
inline constexpr std::chrono::seconds kReopenAfter{10};

// An engine-sim's page: its address (host byte order) and web port.
struct Target {
  std::uint32_t ip = 0;
  std::uint16_t webPort = 0;

  bool operator==(const Target&) const = default;
};

// The line for target: "ADDRESS WEBPORT", dotted IPv4 and decimal port, no
// line end.
std::string FinderLine(const Target& target);

class Follower {
 public:
  // name: the PC's name wanted, empty for any; start: when listening began.
  Follower(std::string name, Clock::time_point start);

  // An announcement heard at now (not before the last time given). The
  // target to check before following it, when it counts, is not the one
  // followed, the one followed (if any) has been silent for kSwitchAfter,
  // and it has not failed a check lately; nothing otherwise.
  std::optional<Target> Hear(const panel::HeardAnnouncement& heard, Clock::time_point now);

  // Whether an engine-sim answered at target, which Hear named, checked by
  // now. The line to write (FinderLine) when target is followed from now
  // on; nothing when it did not answer.
  std::optional<std::string> Checked(const Target& target, bool answered, Clock::time_point now);

  // When the receiver is to be opened again: kReopenAfter after the last
  // announcement that counted, or after the last opening.
  Clock::time_point ReopenAt() const { return lastCounted_ + kReopenAfter; }
  // The receiver was opened again at now.
  void Reopened(Clock::time_point now) { lastCounted_ = now; }

 private:
  std::string wanted_;
  std::optional<Target> followed_;
  Clock::time_point lastHeard_;  // of the followed target
  Clock::time_point lastCounted_;
  panel::FailedChecks failed_;
};

}  // namespace pi
