// What this computer is on the network: its IPv4 interfaces that are up
// (engine-sim's announcement goes out of each, a tablet gets a QR code for
// each, and every multicast listener joins its group on each that can
// multicast) and its name. The one listing every sender and receiver uses,
// so that both ends see the same interfaces. Each host has its own file; on
// Windows WinSock must have been started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lan {

struct NetworkInterface {
  std::string name;        // the system's name for it ("eth0", "Wi-Fi"), UTF-8
  std::uint32_t ip = 0;    // one IPv4 address of it, host byte order
  bool loopback = false;   // this computer only
  bool multicast = false;  // it can send and receive multicast
};

// One entry per IPv4 address of every interface that is up, in the system's
// order. Empty when there is none or the system cannot list them; in the
// second case error, when given, gets what failed and the system's words for
// why (lan/socket_error_text.h).
std::vector<NetworkInterface> UpInterfaces(std::string* error = nullptr);

// This computer's host name; empty when the system gives none.
std::string ComputerName();

}  // namespace lan
