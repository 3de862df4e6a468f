// The host-specific parts of the server sockets on Linux.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/select.h>
#include <sys/socket.h>

#include <algorithm>

#include "engine_sim/serve/server_socket.h"

namespace engine_sim {

namespace {

// Descriptors left for the process's other files and sockets (standard
// streams, the link, a source's socket, another server's connections).
constexpr std::size_t kOtherDescriptors = 64;

void SetIntOption(SOCKET socket, int level, int name, int value) {
  setsockopt(static_cast<int>(socket), level, name, &value, sizeof value);
}

}  // namespace

Socket NewListenerSocket() {
  Socket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
  // A restart must not wait for the connections of the last run to leave
  // TIME_WAIT. Linux still refuses a port another socket listens on.
  if (listener.Get() != INVALID_SOCKET) SetIntOption(listener.Get(), SOL_SOCKET, SO_REUSEADDR, 1);
  return listener;
}

void KeepAlive(SOCKET connection) {
  // First probe after 5 s of silence, then every 2 s; 5 unanswered end it.
  SetIntOption(connection, SOL_SOCKET, SO_KEEPALIVE, 1);
  SetIntOption(connection, IPPROTO_TCP, TCP_KEEPIDLE, 5);
  SetIntOption(connection, IPPROTO_TCP, TCP_KEEPINTVL, 2);
  SetIntOption(connection, IPPROTO_TCP, TCP_KEEPCNT, 5);
  // A reply the peer never acknowledges ends it in the same time, where the
  // retransmissions alone would take a quarter of an hour.
  SetIntOption(connection, IPPROTO_TCP, TCP_USER_TIMEOUT, 15000);
}

void RaiseDescriptorLimit() {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur >= files.rlim_max) return;
  files.rlim_cur = files.rlim_max;
  setrlimit(RLIMIT_NOFILE, &files);
}

std::size_t MostSelectableConnections() {
  // select watches descriptor numbers below FD_SETSIZE only, whatever the limit.
  std::size_t most = FD_SETSIZE - kOtherDescriptors;
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur != RLIM_INFINITY) {
    const std::size_t shared = kOtherDescriptors + kWebServerDescriptors;
    most = std::min<std::size_t>(most, files.rlim_cur > shared ? files.rlim_cur - shared : 1);
  }
  return std::max<std::size_t>(most, 1);
}

bool Selectable(SOCKET handle) { return handle < FD_SETSIZE; }

}  // namespace engine_sim
