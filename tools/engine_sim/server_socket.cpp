#include "tools/engine_sim/server_socket.h"

namespace engine_sim {

std::optional<sockaddr_in> Ipv4SocketAddress(const std::string& address, std::uint16_t port) {
  sockaddr_in result{};
  result.sin_family = AF_INET;
  result.sin_port = htons(port);
  result.sin_addr.s_addr = inet_addr(address.c_str());
  if (result.sin_addr.s_addr == INADDR_NONE && address != "255.255.255.255") return std::nullopt;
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

}  // namespace engine_sim
