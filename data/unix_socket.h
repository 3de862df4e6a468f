// Linux only: the link's local stream sockets in the abstract namespace,
// shared by the link client's transport and engine-sim's server.
#pragma once

#include <chrono>
#include <cstddef>
#include <span>
#include <string>

#include <unistd.h>

#include "lan/owned_handle.h"

namespace panel {

// Owns a file descriptor; closes it when it goes.
using FileDescriptor = lan::OwnedHandle<int, -1, ::close>;

// A non-blocking stream socket connected to the abstract name (no leading
// zero byte in `name`), or an invalid descriptor when nobody listens there,
// or the listener runs as another user.
FileDescriptor ConnectAbstract(const std::string& name);

// A non-blocking stream socket listening on the abstract name. errno tells
// why when the result is invalid (EADDRINUSE: someone listens there already).
FileDescriptor ListenAbstract(const std::string& name);

// The user id of the process at the other end of a connected socket, or -1.
long PeerUid(int fd);

using Deadline = std::chrono::steady_clock::time_point;

enum class IoStatus { Done, TimedOut, PeerGone };

// Sends all of data before the deadline (non-blocking socket, waits with poll).
IoStatus SendAll(int fd, std::span<const std::byte> data, Deadline deadline);
// Receives exactly out.size() bytes before the deadline. PeerGone when the
// other end closed or reset the connection.
IoStatus ReceiveAll(int fd, std::span<std::byte> out, Deadline deadline);

}  // namespace panel
