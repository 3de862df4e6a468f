// gethostbyname with its miss (h_errno) stored where WSAGetLastError looks.
#include <cerrno>

#include "win32/winsock.h"

#undef gethostbyname

hostent* WinSockGetHostByName(const char* name) {
  hostent* entry = gethostbyname(name);
  if (entry != nullptr) return entry;
  switch (h_errno) {
    case HOST_NOT_FOUND: errno = WSAHOST_NOT_FOUND; break;
    case TRY_AGAIN: errno = WSATRY_AGAIN; break;
    case NO_RECOVERY: errno = WSANO_RECOVERY; break;
    default: errno = WSANO_DATA; break;
  }
  return nullptr;
}
