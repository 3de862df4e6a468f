#include "engine_sim/serve/server_socket.h"

#include "lan/ipv4_text.h"
#include "net/NxTcpIpcUdp_0.h"

namespace engine_sim {

namespace {

std::string AddressText(const sockaddr_in& address) {
  const std::uint32_t ip = ntohl(address.sin_addr.s_addr);
  return std::to_string(ip >> 24) + "." + std::to_string(ip >> 16 & 255) + "." + std::to_string(ip >> 8 & 255) + "." +
         std::to_string(ip & 255) + " port " + std::to_string(ntohs(address.sin_port));
}

}  // namespace

std::optional<sockaddr_in> Ipv4SocketAddress(const std::string& address, std::uint16_t port) {
  const std::optional<std::uint32_t> ip = lan::ParseDottedIpv4(address);
  if (!ip) return std::nullopt;
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = htonl(*ip);
  return result;
}

std::optional<std::uint16_t> BindTo(SOCKET socket, const sockaddr_in& address) {
  sockaddr_in bound = address;
  int length = sizeof bound;
  if (socket == INVALID_SOCKET || bind(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(socket, reinterpret_cast<sockaddr*>(&bound), &length) != 0) {
    return std::nullopt;
  }
  return ntohs(bound.sin_port);
}

Socket ListenTcp(const sockaddr_in& address, std::string& error) {
  Socket listener = NewListenerSocket();
  u_long nonBlocking = 1;
  if (listener.Get() == INVALID_SOCKET || !BindTo(listener.Get(), address) || listen(listener.Get(), SOMAXCONN) != 0 ||
      ioctlsocket(listener.Get(), FIONBIO, &nonBlocking) != 0) {
    const int code = WSAGetLastError();
    error = "cannot listen on " + AddressText(address) + ": " + panel::WinSockErrorText(code);
    // Windows answers an exclusive port held by another program with "permission denied".
    if (code == WSAEADDRINUSE || code == WSAEACCES) error += " (another program holds this port)";
    return Socket();
  }
  return listener;
}

}  // namespace engine_sim
