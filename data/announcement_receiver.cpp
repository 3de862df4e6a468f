#include "data/announcement_receiver.h"

#include <utility>

#include "data/multicast_interfaces.h"
#include "data/socket_error_text.h"

namespace panel {

namespace {

// Joins the group on every interface that can multicast: the count joined.
std::size_t JoinEverywhere(SOCKET s, std::string& error) {
  std::size_t joined = 0;
  const std::vector<std::uint32_t> interfaces = MulticastInterfaces(s, error);
  if (interfaces.empty() && error.empty()) error = "no IPv4 interface that is up can multicast";
  for (const std::uint32_t ip : interfaces) {
    ip_mreq request{};
    request.imr_multiaddr.s_addr = htonl(kAnnouncementGroup);
    request.imr_interface.s_addr = htonl(ip);
    if (setsockopt(s, IPPROTO_IP, IP_ADD_MEMBERSHIP, reinterpret_cast<const char*>(&request), sizeof request) == 0) {
      ++joined;
    } else {
      error = SocketFailure("cannot join the announcement group");
    }
  }
  return joined;
}

}  // namespace

std::unique_ptr<AnnouncementReceiver> AnnouncementReceiver::Open(std::uint32_t ip, std::uint16_t port, bool network,
                                                                  std::string& error) {
  const SOCKET s = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
  if (s == INVALID_SOCKET) {
    error = SocketFailure("cannot open a UDP socket");
    return nullptr;
  }
  // Owned from here, so that every failure below closes it.
  std::unique_ptr<AnnouncementReceiver> receiver(new AnnouncementReceiver(s, port));
  const int on = 1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(ip);
  address.sin_port = htons(port);
  int length = sizeof address;
  if ((network && setsockopt(s, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const char*>(&on), sizeof on) != 0) ||
      bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    error = SocketFailure("cannot listen on UDP port " + std::to_string(port));
    return nullptr;
  }
  receiver->port_ = ntohs(address.sin_port);
  if (network && JoinEverywhere(s, error) == 0) return nullptr;
  return receiver;
}

std::unique_ptr<AnnouncementReceiver> AnnouncementReceiver::OnNetwork(std::string& error) {
  return Open(INADDR_ANY, kAnnouncementPort, true, error);
}

std::unique_ptr<AnnouncementReceiver> AnnouncementReceiver::OnLoopback(std::uint16_t port, std::string& error) {
  return Open(INADDR_LOOPBACK, port, false, error);
}

AnnouncementReceiver::~AnnouncementReceiver() { closesocket(socket_); }

std::optional<HeardAnnouncement> AnnouncementReceiver::Next(Clock::time_point deadline) {
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now).count() + 1;
    timeval timeout{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
    fd_set readSet;
    FD_ZERO(&readSet);
    FD_SET(socket_, &readSet);
    if (select(static_cast<int>(socket_ + 1), &readSet, nullptr, nullptr, &timeout) <= 0) continue;
    // One byte more than the longest announcement: a longer datagram is cut
    // (or refused, on Windows) and so never parses.
    char datagram[kMostAnnouncementBytes + 1];
    sockaddr_in sender{};
    int senderLength = sizeof sender;
    const int got =
        recvfrom(socket_, datagram, sizeof datagram, 0, reinterpret_cast<sockaddr*>(&sender), &senderLength);
    if (got <= 0) continue;
    std::optional<Announcement> announcement =
        ParseAnnouncement(reinterpret_cast<const std::uint8_t*>(datagram), static_cast<std::size_t>(got));
    if (announcement) return HeardAnnouncement{ntohl(sender.sin_addr.s_addr), std::move(*announcement)};
  }
  return std::nullopt;
}

}  // namespace panel
