// Where a tablet on the LAN opens engine-sim's page: the addresses printed
// under "open ... on a tablet", each with its QR code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "lan/network_interfaces.h"

namespace engine_sim {

struct TabletAddress {
  std::string interfaceName;  // what the address belongs to; empty when only one is known
  std::string page;           // "http://ADDRESS:PORT/"

  bool operator==(const TabletAddress&) const = default;
};

// Listening on 0.0.0.0: the page at each IPv4 address of an interface in up
// that is not loopback (a PC on Wi-Fi and Ethernet has one for each), in
// up's order; with no such interface, or listening on an address of its
// own, pageAddress alone (the web server's, "http://ADDRESS:PORT/").
std::vector<TabletAddress> TabletAddresses(const std::string& listen, std::uint16_t port,
                                           const std::vector<lan::NetworkInterface>& up, const std::string& pageAddress);

}  // namespace engine_sim
