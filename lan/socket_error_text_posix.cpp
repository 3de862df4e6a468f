// The text from strerror, the code as WinSock names it.
#include <cerrno>
#include <cstring>

#include "lan/socket_error_text.h"
#include "win32_api.h"

namespace lan {

std::string SocketFailure(const std::string& what) {
  const int error = errno;
  const int code = WSAGetLastError();
  return what + ": " + std::strerror(error) + " (socket error " + std::to_string(code) + ")";
}

}  // namespace lan
