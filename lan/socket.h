// The socket handle that closes itself, for every socket both programs own.
#pragma once

#include <utility>

#include "win32_api.h"

namespace lan {

// Owns one socket handle (INVALID_SOCKET: none) and closes it when it goes or
// is replaced; moves, never copies.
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
  bool Valid() const { return handle_ != INVALID_SOCKET; }
  // Gives up ownership: the caller closes the handle returned (for handing a
  // listener to another library). The Socket is invalid afterwards.
  SOCKET Release() { return std::exchange(handle_, INVALID_SOCKET); }

 private:
  SOCKET handle_;
};

}  // namespace lan
