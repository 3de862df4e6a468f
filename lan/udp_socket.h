// A UDP socket on IPv4: engine-sim's X-Plane and FlightGear sources and its
// announcer, the panel's and engine-panel-find's announcement receiver, the
// tests' X-Plane stand-in. Each host has its own implementation file; on
// Windows WinSock must have been started. Failures come with what failed and
// the system's words for why (lan/socket_error_text.h).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace lan {

// An IPv4 address and port, both in host byte order.
struct UdpAddress {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  bool operator==(const UdpAddress&) const = default;
};

inline constexpr std::uint32_t kLoopbackIp = 0x7F000001;  // 127.0.0.1
inline constexpr std::uint32_t kAnyIp = 0;                 // every interface

// HOST as a dotted IPv4 address or a name the resolver knows; nothing when
// it is neither.
std::optional<std::uint32_t> ResolveIPv4(const std::string& host);

class UdpSocket {
 public:
  // A socket bound to ip at port (0: a port the system picks), not inherited
  // by programs started later; on Windows exclusive (a port another program
  // holds is refused, not shared). Nothing when that fails, with the reason
  // in error: "cannot open a UDP socket: ..." or "cannot listen on UDP port
  // 28777: Address already in use (socket error 10048)".
  static std::unique_ptr<UdpSocket> Open(std::uint32_t ip, std::uint16_t port, std::string& error);
  // Open at a port above 0, but with SO_REUSEADDR set first, so that other
  // programs may bind the same port too: how X-Plane's beacon is listened for.
  static std::unique_ptr<UdpSocket> OpenShared(std::uint32_t ip, std::uint16_t port, std::string& error);
  // Closes the socket.
  ~UdpSocket();
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;

  // The port it is bound to.
  std::uint16_t Port() const;
  // Sends one datagram; false when the system refuses it.
  bool Send(const UdpAddress& to, std::span<const std::byte> datagram);
  // Sends one datagram to a multicast group out of the interface that holds
  // interfaceIp (host byte order), with a time-to-live of 1: it stays on that
  // interface's network. False when the system refuses it.
  bool SendMulticast(std::uint32_t interfaceIp, const UdpAddress& group, std::span<const std::byte> datagram);
  // Joins the multicast group (host byte order) on every IPv4 interface that
  // is up and can multicast (lan/network_interfaces.h), so that a PC with VPN
  // or virtual-machine adapters still hears the group on the right one. The
  // count joined; 0, with the reason in error, when it joined none ("no IPv4
  // interface that is up can multicast" when there is none).
  std::size_t JoinGroup(std::uint32_t group, std::string& error);
  // Waits at most timeout for a datagram and copies it into buffer: its
  // length, with its sender in from. Nothing on time-out, on an error (on
  // Windows an earlier datagram's "port unreachable" shows up here), and for
  // a datagram longer than buffer, which is dropped.
  std::optional<std::size_t> Receive(std::span<std::byte> buffer, UdpAddress& from,
                                     std::chrono::milliseconds timeout);

  // Made by Open only.
  struct Handle;
  explicit UdpSocket(std::unique_ptr<Handle> handle);

 private:
  std::unique_ptr<Handle> handle_;
};

}  // namespace lan
