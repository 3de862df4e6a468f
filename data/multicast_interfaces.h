// The IPv4 addresses of this PC's network interfaces that are up and can
// multicast: where a multicast listener joins its group, so that a PC with
// VPN or virtual-machine adapters still hears the group on the right one.
// One implementation file per host.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "win32_api.h"

namespace panel {

// The addresses in host byte order, loopback included when it can multicast.
// s is an open IPv4 socket (Windows lists the interfaces through one). None,
// with the reason in error, when the system cannot list them.
std::vector<std::uint32_t> MulticastInterfaces(SOCKET s, std::string& error);

}  // namespace panel
