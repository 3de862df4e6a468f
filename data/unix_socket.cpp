#include "data/unix_socket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace panel {

namespace {

// The address of an abstract name and its length (no terminating zero).
socklen_t AbstractAddress(const std::string& name, sockaddr_un& address) {
  address = sockaddr_un{};
  address.sun_family = AF_UNIX;
  const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
  std::memcpy(address.sun_path + 1, name.data(), length);
  return static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
}

int MillisecondsLeft(Deadline deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() < 0 ? 0 : static_cast<int>(left.count());
}

// Waits until fd is ready for events or the deadline passes.
bool WaitFor(int fd, short events, Deadline deadline) {
  for (;;) {
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;
    if (ready == 0) return false;
    if (errno != EINTR) return false;
  }
}

}  // namespace

FileDescriptor ConnectAbstract(const std::string& name) {
  FileDescriptor socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket_fd.Valid()) return {};
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name, address);
  // A local connect completes at once or is refused; EAGAIN is a full backlog.
  if (connect(socket_fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return {};
  // Someone else's listener under our name gets no request of ours.
  if (PeerUid(socket_fd.Get()) != static_cast<long>(getuid())) return {};
  return socket_fd;
}

FileDescriptor ListenAbstract(const std::string& name) {
  FileDescriptor socket_fd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket_fd.Valid()) return {};
  sockaddr_un address;
  const socklen_t length = AbstractAddress(name, address);
  if (bind(socket_fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) != 0) return {};
  if (listen(socket_fd.Get(), SOMAXCONN) != 0) return {};
  return socket_fd;
}

long PeerUid(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return -1;
  return static_cast<long>(credentials.uid);
}

IoStatus SendAll(int fd, std::span<const std::byte> data, Deadline deadline) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    const ssize_t n = send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLOUT, deadline)) return IoStatus::TimedOut;
    } else {
      return IoStatus::PeerGone;
    }
  }
  return IoStatus::Done;
}

IoStatus ReceiveAll(int fd, std::span<std::byte> out, Deadline deadline) {
  std::size_t received = 0;
  while (received < out.size()) {
    const ssize_t n = recv(fd, out.data() + received, out.size() - received, 0);
    if (n > 0) {
      received += static_cast<std::size_t>(n);
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      if (!WaitFor(fd, POLLIN, deadline)) return IoStatus::TimedOut;
    } else {
      return IoStatus::PeerGone;
    }
  }
  return IoStatus::Done;
}

}  // namespace panel
