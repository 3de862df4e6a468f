// UDP over WinSock.
#include <cstring>

#include "engine_sim/sources/udp_socket.h"
#include "win32_api.h"

namespace engine_sim {

struct UdpSocket::Handle {
  explicit Handle(SOCKET socket) : socket(socket) {}
  ~Handle() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  SOCKET socket;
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
  const unsigned long dotted = inet_addr(host.c_str());
  if (dotted != INADDR_NONE || host == "255.255.255.255") return ntohl(dotted);
  const hostent* found = gethostbyname(host.c_str());
  if (found == nullptr || found->h_addrtype != AF_INET || found->h_addr_list[0] == nullptr) return std::nullopt;
  in_addr address;
  std::memcpy(&address, found->h_addr_list[0], sizeof address);
  return ntohl(address.s_addr);
}

UdpSocket::UdpSocket(std::unique_ptr<Handle> handle) : handle_(std::move(handle)) {}

UdpSocket::~UdpSocket() = default;

namespace {

// A socket bound to ip at port, created not inheritable (programs started
// later would hold the port). Exclusive (a port another program holds is
// refused, not shared), or shared with other listeners on the port
// (SO_REUSEADDR, as a multicast group's listeners are) when shared says so.
std::unique_ptr<UdpSocket> OpenBound(std::uint32_t ip, std::uint16_t port, bool shared, std::string& error) {
  auto handle = std::make_unique<UdpSocket::Handle>(
      WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT));
  sockaddr_in address = SocketAddress({ip, port});
  int length = sizeof address;
  const BOOL on = TRUE;
  if (handle->socket == INVALID_SOCKET ||
      setsockopt(handle->socket, SOL_SOCKET, shared ? SO_REUSEADDR : SO_EXCLUSIVEADDRUSE,
                 reinterpret_cast<const char*>(&on), sizeof on) != 0 ||
      bind(handle->socket, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(handle->socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = std::string(shared ? "cannot open a shared UDP socket" : "cannot open a UDP socket") +
            " (WinSock error " + std::to_string(WSAGetLastError()) + ")";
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
  INTERFACE_INFO interfaces[64];
  DWORD length = 0;
  if (WSAIoctl(handle_->socket, SIO_GET_INTERFACE_LIST, nullptr, 0, interfaces, sizeof interfaces, &length, nullptr,
               nullptr) != 0) {
    error = "cannot list the network interfaces (WinSock error " + std::to_string(WSAGetLastError()) + ")";
    return 0;
  }
  std::size_t joined = 0;
  error = "no IPv4 interface that is up can multicast";
  for (std::size_t i = 0; i < length / sizeof interfaces[0]; ++i) {
    const INTERFACE_INFO& entry = interfaces[i];
    if ((entry.iiFlags & IFF_UP) == 0 || (entry.iiFlags & IFF_MULTICAST) == 0 ||
        entry.iiAddress.Address.sa_family != AF_INET) {
      continue;
    }
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(group);
    request.imr_interface = entry.iiAddress.AddressIn.sin_addr;
    if (setsockopt(handle_->socket, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request),
                   sizeof request) == 0) {
      ++joined;
    } else {
      error = "cannot join the multicast group (WinSock error " + std::to_string(WSAGetLastError()) + ")";
    }
  }
  return joined;
}

std::uint16_t UdpSocket::Port() const { return handle_->port; }

bool UdpSocket::Send(const UdpAddress& to, std::span<const std::byte> datagram) {
  const sockaddr_in address = SocketAddress(to);
  return sendto(handle_->socket, reinterpret_cast<const char*>(datagram.data()), static_cast<int>(datagram.size()), 0,
                reinterpret_cast<const sockaddr*>(&address), sizeof address) == static_cast<int>(datagram.size());
}

bool UdpSocket::SendMulticast(std::uint32_t interfaceIp, const UdpAddress& group,
                              std::span<const std::byte> datagram) {
  const in_addr out = [interfaceIp] {
    in_addr address{};
    address.s_addr = htonl(interfaceIp);
    return address;
  }();
  const DWORD ttl = 1;
  return setsockopt(handle_->socket, IPPROTO_IP, IP_MULTICAST_IF, reinterpret_cast<const char*>(&out),
                    sizeof out) == 0 &&
         setsockopt(handle_->socket, IPPROTO_IP, IP_MULTICAST_TTL, reinterpret_cast<const char*>(&ttl),
                    sizeof ttl) == 0 &&
         Send(group, datagram);
}

std::optional<std::size_t> UdpSocket::Receive(std::span<std::byte> buffer, UdpAddress& from,
                                              std::chrono::milliseconds timeout) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(handle_->socket, &readable);
  timeval wait{static_cast<long>(timeout.count() / 1000), static_cast<long>(timeout.count() % 1000 * 1000)};
  if (select(0, &readable, nullptr, nullptr, &wait) <= 0) return std::nullopt;
  sockaddr_in sender{};
  int length = sizeof sender;
  // A longer datagram fails with WSAEMSGSIZE and is gone.
  const int got = recvfrom(handle_->socket, reinterpret_cast<char*>(buffer.data()), static_cast<int>(buffer.size()),
                           0, reinterpret_cast<sockaddr*>(&sender), &length);
  if (got < 0) return std::nullopt;
  from = UdpAddress{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
  return static_cast<std::size_t>(got);
}

}  // namespace engine_sim
