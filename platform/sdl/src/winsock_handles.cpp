// The handle calls whose WinSock form differs from the system's: closing,
// and accepting, receiving a datagram and address queries with an int length.
#include <unistd.h>

#include "win32/winsock.h"

namespace {

using AddressCall = int (*)(int, sockaddr*, socklen_t*);

// Runs the system's call with a socklen_t in place of WinSock's int length.
int WithIntLength(AddressCall call, SOCKET s, sockaddr* address, int* length) {
  socklen_t systemLength = length != nullptr ? static_cast<socklen_t>(*length) : 0;
  const int result = call(static_cast<int>(s), address, length != nullptr ? &systemLength : nullptr);
  if (result >= 0 && length != nullptr) *length = static_cast<int>(systemLength);
  return result;
}

}  // namespace

int closesocket(SOCKET s) { return close(static_cast<int>(s)) == 0 ? 0 : SOCKET_ERROR; }

int getpeername(SOCKET s, sockaddr* name, int* namelen) {
  return WithIntLength(::getpeername, s, name, namelen) == 0 ? 0 : SOCKET_ERROR;
}

int getsockname(SOCKET s, sockaddr* name, int* namelen) {
  return WithIntLength(::getsockname, s, name, namelen) == 0 ? 0 : SOCKET_ERROR;
}

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
  const int fd = WithIntLength(::accept, s, addr, addrlen);
  return fd < 0 ? INVALID_SOCKET : static_cast<SOCKET>(fd);
}

int recvfrom(SOCKET s, char* buf, int len, int flags, sockaddr* from, int* fromlen) {
  socklen_t systemLength = fromlen != nullptr ? static_cast<socklen_t>(*fromlen) : 0;
  const ssize_t got = ::recvfrom(static_cast<int>(s), static_cast<void*>(buf), static_cast<size_t>(len), flags, from,
                                 fromlen != nullptr ? &systemLength : nullptr);
  if (got < 0) return SOCKET_ERROR;
  if (fromlen != nullptr) *fromlen = static_cast<int>(systemLength);
  return static_cast<int>(got);
}
