// engine-sim's announcement on the LAN, so that panels and tablets find it
// without an address typed: the datagram of data/announcement.h, sent to its
// multicast group once a second out of every IPv4 interface that is up and
// can multicast (a time-to-live of 1: it never leaves the interface's
// network), on a thread of its own. The interfaces are listed afresh each
// time, so a network that comes up later is announced on too.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "data/announcement.h"

namespace engine_sim {

inline constexpr std::chrono::seconds kAnnouncementInterval{1};

// The line engine-sim prints when it announces as name:
// "announcing on 239.255.77.28:28777 as NAME".
std::string AnnouncingLine(const std::string& name);

// The start of the line on standard error when no announcement can be sent,
// before the reason.
inline constexpr char kNotAnnouncing[] = "engine-sim: announces nothing: ";

class Announcer {
 public:
  // Starts announcing what for servers listening on listenIp (host byte
  // order; 0: every interface): out of every interface, or out of the one
  // that holds listenIp alone, as elsewhere the servers cannot be reached.
  // Nothing, with the reason in error, when no UDP socket can be had.
  // WinSock must have been started.
  static std::unique_ptr<Announcer> Start(const panel::Announcement& what, std::uint32_t listenIp,
                                          std::string& error);
  // Stops announcing.
  ~Announcer();
  Announcer(const Announcer&) = delete;
  Announcer& operator=(const Announcer&) = delete;

  // The name announced: what was given, as the datagram carries it (cut,
  // '?' for what is not printable).
  const std::string& Name() const;

  // Made by Start only.
  struct State;
  explicit Announcer(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace engine_sim
