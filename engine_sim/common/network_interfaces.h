// What this computer is on the network: its IPv4 interfaces that are up
// (engine-sim's announcement goes out of each, and a tablet gets a QR code
// for each) and its name. Each host has its own file; on Windows WinSock
// must have been started.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine_sim {

struct NetworkInterface {
  std::string name;        // the system's name for it ("eth0", "Wi-Fi"), UTF-8
  std::uint32_t ip = 0;    // one IPv4 address of it, host byte order
  bool loopback = false;   // this computer only
  bool multicast = false;  // it can send multicast
};

// One entry per IPv4 address of every interface that is up, in the system's
// order; empty when there is none or the system cannot list them.
std::vector<NetworkInterface> UpInterfaces();

// This computer's host name; empty when the system gives none.
std::string ComputerName();

}  // namespace engine_sim
