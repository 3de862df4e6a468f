// The host-specific parts of the server sockets on Windows.
#include "engine_sim/serve/server_socket.h"

namespace engine_sim {

Socket NewListenerSocket() {
  // Not inheritable from the start: a program started later must not hold
  // the port. Overlapped, as socket() makes them, for libraries using
  // completion ports.
  Socket listener(WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                             WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  // Here SO_REUSEADDR would let another program take the port; exclusive
  // use refuses a port that is held instead, and Windows lets a listener
  // rebind while old connections are in TIME_WAIT anyway.
  const BOOL on = TRUE;
  if (listener.Get() != INVALID_SOCKET) {
    setsockopt(listener.Get(), SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&on), sizeof on);
  }
  return listener;
}

void KeepAlive(SOCKET connection) {
  // First probe after 5 s of silence, then every second; Windows gives up
  // after 10 unanswered probes.
  tcp_keepalive settings{1, 5000, 1000};
  DWORD returned = 0;
  WSAIoctl(connection, SIO_KEEPALIVE_VALS, &settings, sizeof settings, nullptr, 0, &returned, nullptr, nullptr);
}

// Windows counts no sockets against a descriptor limit: nothing to raise.
void RaiseDescriptorLimit() {}

std::size_t MostSelectableConnections() {
  // Windows' select takes FD_SETSIZE handles of any value; the listener is one.
  return FD_SETSIZE - 1;
}

bool Selectable(SOCKET) { return true; }

}  // namespace engine_sim
