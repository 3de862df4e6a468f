// Network mode's search for an announced engine-sim: "*" as the server asks
// for the engine-sim announced on the network, "*NAME" for the one whose PC
// is named NAME (letter case aside), and "*" as the port for the data-server
// port it announces. No host name can start with '*', so every other server
// means what it always did.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "data/announcement_receiver.h"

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

// The first announcement that answers search heard before deadline, and the
// address it came from; nothing when none came.
std::optional<HeardAnnouncement> FindServer(AnnouncementReceiver& receiver, const ServerSearch& search,
                                            AnnouncementReceiver::Clock::time_point deadline);

// ip (host byte order) as dotted text, "192.168.1.20".
std::string DottedAddress(std::uint32_t ip);

}  // namespace panel
