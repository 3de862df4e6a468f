#include "lan/udp_socket.h"

#include "lan/network_interfaces.h"
#include "lan/socket_error_text.h"
#include "lan/udp_socket_handle.h"
#include "win32_api.h"

namespace lan {

UdpSocket::UdpSocket(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

UdpSocket::~UdpSocket() = default;

namespace {

std::unique_ptr<UdpSocket> OpenBound(std::uint32_t ip, std::uint16_t port, bool shared, std::string& error) {
  auto handle = std::make_unique<UdpSocket::Handle>();
  handle->socket = NewUdpSocket();
  if (!handle->socket.Valid()) {
    error = SocketFailure("cannot open a UDP socket");
    return nullptr;
  }
  const SOCKET s = handle->socket.Get();
  sockaddr_in address = SocketAddress({ip, port});
  int length = sizeof address;
  if (!SetPortSharing(s, shared) || bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = SocketFailure("cannot listen on UDP port " + std::to_string(port));
    return nullptr;
  }
  handle->port = ntohs(address.sin_port);
  return std::make_unique<UdpSocket>(std::move(handle));
}

}  // namespace

std::unique_ptr<UdpSocket> UdpSocket::Open(std::uint32_t ip, std::uint16_t port, std::string& error) {
  return OpenBound(ip, port, false, error);
}

std::unique_ptr<UdpSocket> UdpSocket::OpenShared(std::uint32_t ip, std::uint16_t port, std::string& error) {
  return OpenBound(ip, port, true, error);
}

std::uint16_t UdpSocket::Port() const { return handle_->port; }

std::size_t UdpSocket::JoinGroup(std::uint32_t group, std::string& error) {
  error.clear();
  const std::vector<NetworkInterface> up = UpInterfaces(&error);
  if (error.empty()) error = "no IPv4 interface that is up can multicast";
  std::size_t joined = 0;
  for (const NetworkInterface& entry : up) {
    if (!entry.multicast) continue;
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface.s_addr = htonl(entry.ip);
    if (setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                   sizeof request) == 0) {
      ++joined;
    } else {
      error = SocketFailure("cannot join the multicast group");
    }
  }
  return joined;
}

bool UdpSocket::Send(const UdpAddress& to, std::span<const std::byte> datagram) {
  const sockaddr_in address = SocketAddress(to);
  return sendto(handle_->socket.Get(), reinterpret_cast<const char*>(datagram.data()),
                static_cast<int>(datagram.size()), 0, reinterpret_cast<const sockaddr*>(&address),
                sizeof address) == static_cast<int>(datagram.size());
}

bool UdpSocket::SendMulticast(std::uint32_t interfaceIp, const UdpAddress& group, std::span<const std::byte> datagram) {
  in_addr out{};
  out.s_addr = htonl(interfaceIp);
  // An int: the size both hosts take (Linux takes a byte too).
  const int ttl = 1;
  return setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&out),
                    sizeof out) == 0 &&
         setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl),
                    sizeof ttl) == 0 &&
         Send(group, datagram);
}

}  // namespace lan
