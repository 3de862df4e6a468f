// UDP over WinSock: the socket, its port sharing, the resolver and waiting
// for a datagram.
#include <cstring>

#include "lan/udp_socket_handle.h"
#include "win32_api.h"

namespace lan {

std::optional<std::uint32_t> ResolveIPv4(const std::string& host) {
  const unsigned long dotted = inet_addr(host.c_str());
  if (dotted != INADDR_NONE || host == "255.255.255.255") return ntohl(dotted);
  const hostent* found = gethostbyname(host.c_str());
  if (found == nullptr || found->h_addrtype != AF_INET || found->h_addr_list[0] == nullptr) return std::nullopt;
  in_addr address;
  std::memcpy(&address, found->h_addr_list[0], sizeof address);
  return ntohl(address.s_addr);
}

Socket NewUdpSocket() {
  return Socket(
      WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
}

bool SetPortSharing(SOCKET s, bool shared) {
  const BOOL on = TRUE;
  return setsockopt(s, SOL_SOCKET, shared ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on),
                    sizeof on) == 0;
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::byte> buffer, UdpAddress& from,
                                              std::chrono::milliseconds timeout) {
  const SOCKET s = handle_->socket.Get();
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
  if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return std::nullopt;
  sockaddr_in sender{};
  int length = sizeof sender;
  // A longer datagram fails with WSAEMSGSIZE and is gone.
  const int got = recvfrom(s, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()), 0,
                           reinterpret_cast<sockaddr*>(&sender), &length);
  if (got < 0) return std::nullopt;
  from = UdpAddress{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return static_cast<std::size_t>(got);
}

}  // namespace lan
