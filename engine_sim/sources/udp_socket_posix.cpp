// UDP over BSD sockets.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "data/unix_socket.h"
#include "engine_sim/sources/udp_socket.h"

namespace engine_sim {

struct UdpSocket::Handle {
  panel::FileDescriptor socket;
  std::uint16_t port = 0;
};

namespace {

sockaddr_in SocketAddress(const UdpAddress& address) {
  sockaddr_in out{};
  out.sin_family = AF_INET;
  out.sin_addr.s_addr = htonl(address.ip);
  out.sin_port = htons(address.port);
  return out;
}

}  // namespace

std::optional<std::uint32_t> ResolveIPv4(const std::string& host) {
  in_addr dotted{};
  if (inet_pton(AF_INET, host.c_str(), &dotted) == 1) return ntohl(dotted.s_addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return std::nullopt;
  const std::uint32_t ip = ntohl(reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(found);
  return ip;
}

UdpSocket::UdpSocket(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

UdpSocket::~UdpSocket() = default;

namespace {

// A socket bound to ip at port, shared with other listeners on the port
// (SO_REUSEADDR) when shared says so.
std::unique_ptr<UdpSocket> OpenBound(std::uint32_t ip, std::uint16_t port, bool shared, std::string& error) {
  auto handle = std::make_unique<UdpSocket::Handle>();
  handle->socket = panel::FileDescriptor(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  const int on = 1;
  sockaddr_in address = SocketAddress({ip, port});
  socklen_t length = sizeof address;
  if (!handle->socket.Valid() ||
      (shared && setsockopt(handle->socket.Get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) ||
      bind(handle->socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(handle->socket.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string(shared ? "cannot open a shared UDP socket: " : "cannot open a UDP socket: ") +
            std::strerror(errno);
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

std::size_t UdpSocket::JoinGroup(std::uint32_t group, std::string& error) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) {
    error = std::string("cannot list the network interfaces: ") + std::strerror(errno);
    return 0;
  }
  const std::unique_ptr<ifaddrs, void (*)(ifaddrs*)> owned(list, freeifaddrs);
  std::size_t joined = 0;
  error = "no IPv4 interface that is up can multicast";
  for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET || (entry->ifa_flags & IFF_UP) == 0 ||
        (entry->ifa_flags & IFF_MULTICAST) == 0) {
      continue;
    }
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr;
    if (setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request) == 0) {
      ++joined;
    } else {
      error = std::string("cannot join the multicast group: ") + std::strerror(errno);
    }
  }
  return joined;
}

std::uint16_t UdpSocket::Port() const { return handle_->port; }

bool UdpSocket::Send(const UdpAddress& to, std::span<const std::byte> datagram) {
  const sockaddr_in address = SocketAddress(to);
  return sendto(handle_->socket.Get(), datagram.data(), datagram.size(), 0,
                reinterpret_cast<const sockaddr*>(&address), sizeof address) == static_cast<ssize_t>(datagram.size());
}

bool UdpSocket::SendMulticast(std::uint32_t interfaceIp, const UdpAddress& group,
                              std::span<const std::byte> datagram) {
  const in_addr out{htonl(interfaceIp)};
  const unsigned char ttl = 1;
  return setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_MULTICAST_IF, &out, sizeof out) == 0 &&
         setsockopt(handle_->socket.Get(), IPPROTO_IP, IP_MULTICAST_TTL, &ttl, sizeof ttl) == 0 &&
         Send(group, datagram);
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::byte> buffer, UdpAddress& from,
                                              std::chrono::milliseconds timeout) {
  pollfd entry{handle_->socket.Get(), POLLIN, 0};
  if (poll(&entry, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  sockaddr_in sender{};
  socklen_t length = sizeof sender;
  // MSG_TRUNC: the datagram's real length, so that a longer one is seen and dropped.
  const ssize_t got = recvfrom(handle_->socket.Get(), buffer.data(), buffer.size(), MSG_TRUNC | MSG_DONTWAIT,
                               reinterpret_cast<sockaddr*>(&sender), &length);
  if (got < 0 || static_cast<std::size_t>(got) > buffer.size()) return std::nullopt;
  from = UdpAddress{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return static_cast<std::size_t>(got);
}

}  // namespace engine_sim
