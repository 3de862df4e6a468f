// WSAStartup: the process-wide start of the socket layer.
#include <csignal>

#include "win32/winsock.h"

int WSAStartup(WORD version, WSADATA* data) {
  if ((version & 0xFF) == 0) return WSAVERNOTSUPPORTED;
  if (data == nullptr) return WSAEFAULT;
  data->wVersion = version;
  data->wHighVersion = 0x0202;
  // Windows has no SIGPIPE: a send to a closed connection is an error code.
  std::signal(SIGPIPE, SIG_IGN);
  return 0;
}
