// Network mode's search for an announced engine-sim: "*" as the server asks
// for the engine-sim announced on the network, "*NAME" for the one whose PC
// is named NAME (letter case aside), and "*" as the port for the data-server
// port it announces. No host name can start with '*', so every other server
// means what it always did.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "data/announcement_receiver.h"
#include "data/engine_sim_check.h"

namespace panel {

inline constexpr char kSearchMark = '*';
// How long the panel listens for an announcement.
inline constexpr std::chrono::seconds kSearchWait{5};

struct ServerSearch {
  std::string name;         // the PC's name wanted; empty: any
  bool portAnnounced = false;  // the port is the announced data-server port
};

// The search that ZANTOSERVER and ZANTOPORT (both trimmed) ask for; nothing
// when the server is a host to connect to as it is.
std::optional<ServerSearch> SearchFor(const std::string& server, const std::string& port);

// Whether announcement answers search: the name matches, and a data-server
// port is announced when the port is to be taken from it.
bool Answers(const ServerSearch& search, const Announcement& announcement);

// Whether an engine-sim answers at the address heard came from, by deadline.
using EngineSimCheck = std::function<bool(const HeardAnnouncement& heard, CheckClock::time_point deadline)>;

// The check of data/engine_sim_check.h, at the port PortToCheck names.
bool CheckedOnItsPort(const HeardAnnouncement& heard, CheckClock::time_point deadline);

// The first announcement that answers search heard before deadline from a
// host address (IsHostAddress) where check then finds an engine-sim, and
// the address it came from; nothing when none came. An address that failed
// its check is passed over for kCheckAgainAfter. Returns by deadline (each
// check ends by then too).
std::optional<HeardAnnouncement> FindServer(AnnouncementReceiver& receiver, const ServerSearch& search,
                                            AnnouncementReceiver::Clock::time_point deadline,
                                            const EngineSimCheck& check = CheckedOnItsPort);

// Whether ip (host byte order) can be a host's own address, one to connect
// to: not in 0.0.0.0/8 ("this network"), not multicast (224.0.0.0/4), not
// reserved or broadcast (240.0.0.0/4, 255.255.255.255 among them).
bool IsHostAddress(std::uint32_t ip);

}  // namespace panel
