// ioctlsocket: WinSock's request codes on the system's ioctl.
// The system's codes are taken before the WinSock header replaces the names.
#include <sys/ioctl.h>

namespace {
constexpr unsigned long kSystemBytesWaiting = FIONREAD;
constexpr unsigned long kSystemNonBlocking = FIONBIO;
}  // namespace

#include <cerrno>

#include "win32/winsock.h"

int ioctlsocket(SOCKET s, long cmd, u_long* argp) {
  if (argp == nullptr) {
    errno = EFAULT;
    return SOCKET_ERROR;
  }
  const int fd = static_cast<int>(s);
  int value = 0;
  switch (cmd) {
    case FIONREAD:
      if (ioctl(fd, kSystemBytesWaiting, &value) != 0) return SOCKET_ERROR;
      *argp = static_cast<u_long>(value);
      return 0;
    case FIONBIO:
      value = *argp != 0 ? 1 : 0;
      return ioctl(fd, kSystemNonBlocking, &value) == 0 ? 0 : SOCKET_ERROR;
    default:
      errno = EINVAL;
      return SOCKET_ERROR;
  }
}
