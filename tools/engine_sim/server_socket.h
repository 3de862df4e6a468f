// What engine-sim's servers share about their sockets: the handle that
// closes itself, and binding to an IPv4 address and port.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "win32_api.h"

namespace engine_sim {

class Socket {
 public:
  explicit Socket(SOCKET handle = INVALID_SOCKET) : handle_(handle) {}
  Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, INVALID_SOCKET)) {}
  Socket& operator=(Socket&& other) noexcept {
    std::swap(handle_, other.handle_);
    return *this;
  }
  ~Socket() {
    if (handle_ != INVALID_SOCKET) closesocket(handle_);
  }
  SOCKET Get() const { return handle_; }

 private:
  SOCKET handle_;
};

// The socket address of a dotted IPv4 address and a port; nothing for any
// other address text.
std::optional<sockaddr_in> Ipv4SocketAddress(const std::string& address, std::uint16_t port);

// Binds socket to address and returns the port it got (the one asked for,
// or the system's pick for 0); nothing on failure, with WSAGetLastError set.
std::optional<std::uint16_t> BindTo(SOCKET socket, const sockaddr_in& address);

}  // namespace engine_sim
