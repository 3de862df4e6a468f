// What engine-sim's servers share about their sockets: user-typed IPv4
// addresses, the listening TCP socket and the settings of the connections it
// accepts (the handle is lan/socket.h's). The host-specific parts are in
// server_socket_posix.cpp and server_socket_win32.cpp.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "lan/socket.h"
#include "win32_api.h"

namespace engine_sim {

using lan::Socket;

// The socket address of a dotted IPv4 address (read as ParseDottedIpv4 reads
// it: leading zeros decimal) and a port; nothing for any other address text.
std::optional<sockaddr_in> Ipv4SocketAddress(const std::string& address, std::uint16_t port);

// Binds socket to address and returns the port it got (the one asked for,
// or the system's pick for 0); nothing on failure, with WSAGetLastError set.
std::optional<std::uint16_t> BindTo(SOCKET socket, const sockaddr_in& address);

// A listening TCP socket on address:port (port 0: the system picks; read it
// with getsockname): created not inheritable by programs started later,
// restartable at once on its port after a stop with clients connected (POSIX
// SO_REUSEADDR), and on Windows exclusive (SO_EXCLUSIVEADDRUSE: a port that
// another program holds is refused rather than shared), non-blocking. An
// invalid Socket on failure, with a reason a user can act on in error.
Socket ListenTcp(const sockaddr_in& address, std::string& error);

// Turns on TCP keep-alive on an accepted connection with times short enough
// that a peer which vanished (power or network lost) is found dead within
// about 20 s, so the connection fails and its slot is freed. A live but
// quiet peer answers the probes and keeps its connection. Failures are
// ignored: the connection is served without keep-alive then.
void KeepAlive(SOCKET connection);

// The descriptors the web server holds at most (its pages, its requesters
// and its own few), kept apart from the data server's so that neither can
// leave the other without one to accept a client with.
inline constexpr std::size_t kWebServerDescriptors = 144;

// Raises the process's limit of open descriptors to the most the system
// allows it (POSIX: the soft limit to the hard limit), so that both servers
// have their places whatever the other holds. Nothing on Windows, where
// sockets are not counted against such a limit. Failures are ignored: the
// servers then share the limit there is, each keeping to its part.
void RaiseDescriptorLimit();

// How many connections the data server may hold: what this host's select
// and the process's descriptor limit allow, with room left for the
// process's other files and sockets and the web server's
// kWebServerDescriptors. At least 1.
std::size_t MostSelectableConnections();

// False for a handle this host's select cannot watch (on Linux a descriptor
// number at or above FD_SETSIZE); such a connection must be closed at once.
bool Selectable(SOCKET handle);

// The socket that ListenTcp listens with, bound nowhere yet: TCP, not
// inheritable, with the host's port-reuse setting. Host-specific.
Socket NewListenerSocket();

}  // namespace engine_sim
