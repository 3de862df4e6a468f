// What a UdpSocket holds, shared by its portable file and its host's.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "lan/socket.h"
#include "lan/udp_socket.h"

namespace lan {

struct UdpSocket::Handle {
  Socket socket;
  std::uint16_t port = 0;
};

// Host-specific: a new UDP socket, not inheritable by programs started
// later; invalid on failure, the thread's error telling why.
Socket NewUdpSocket();

// Host-specific: before binding s, shares its port with other listeners
// (SO_REUSEADDR, as a multicast group's listeners do) when shared says so;
// otherwise keeps the host's default, on Windows made exclusive (a port
// another program holds is refused, not shared). False on failure.
bool SetPortSharing(SOCKET s, bool shared);

// The system's form of address.
inline sockaddr_in SocketAddress(const UdpAddress& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address.ip);
  out.sin_port = htons(address.port);
  return out;
}

}  // namespace lan
