// UDP over BSD sockets: the socket, its port sharing, the resolver and
// waiting for a datagram.
#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include "lan/udp_socket_handle.h"

namespace lan {

std::optional<std::uint32_t> ResolveIPv4(const std::string& host) {
  in_addr dotted{};
  if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) return ntohl(dotted.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  const std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return ip;
}

Socket NewUdpSocket() { return Socket(static_cast<SOCKET>(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0))); }

bool SetPortSharing(SOCKET s, bool shared) {
  const int on = 1;
  return !shared || setsockopt(static_cast<int>(s), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) == 0;
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::byte> buffer, UdpAddress& from,
                                              std::chrono::milliseconds timeout) {
  const int fd = static_cast<int>(handle_->socket.Get());
  pollfd entry{fd, POLLIN, 0};
  if (poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  // MSG_TRUNC: the datagram's real length, so that a longer one is seen and dropped.
  const ssize_t got = recvfrom(fd, buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&sender), &length);
  if (got < 0 || static_cast<std::size_t>(got) > buffer.size()) return std::nullopt;
  from = UdpAddress{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return static_cast<std::size_t>(got);
}

}  // namespace lan
