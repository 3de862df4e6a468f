// Listens for engine-sim's announcements (data/announcement.h) on a UDP
// socket of its own (lan/udp_socket.h). Needs WinSock started (on Windows).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "data/announcement.h"
#include "lan/udp_socket.h"

namespace panel {

// An announcement and the address it came from (host byte order).
struct HeardAnnouncement {
  std::uint32_t ip = 0;
  Announcement announcement;
};

class AnnouncementReceiver {
 public:
  using Clock = std::chrono::steady_clock;

  // On the network: every interface at kAnnouncementPort, shared with other
  // listeners on this PC (SO_REUSEADDR), the group joined on every IPv4
  // interface that is up and can multicast. Nothing, with the reason in
  // error, when the port cannot be had or no group was joined: what failed
  // and the system's words for why (lan/socket_error_text.h), e.g.
  // "cannot listen on UDP port 28777: Address already in use (socket error 10048)".
  static std::unique_ptr<AnnouncementReceiver> OnNetwork(std::string& error);
  // For tests: 127.0.0.1 at port (0: one the system picks), without joining
  // the group, so that only datagrams sent on this PC arrive.
  static std::unique_ptr<AnnouncementReceiver> OnLoopback(std::uint16_t port, std::string& error);
  // Closes the socket.
  ~AnnouncementReceiver();
  AnnouncementReceiver(const AnnouncementReceiver&) = delete;
  AnnouncementReceiver& operator=(const AnnouncementReceiver&) = delete;

  // The port it listens on.
  std::uint16_t Port() const { return socket_->Port(); }

  // The next announcement to arrive before deadline; datagrams that are not
  // announcements are passed over. Nothing once deadline has come.
  std::optional<HeardAnnouncement> Next(Clock::time_point deadline);

 private:
  explicit AnnouncementReceiver(std::unique_ptr<lan::UdpSocket> socket) : socket_(std::move(socket)) {}

  std::unique_ptr<lan::UdpSocket> socket_;
};

}  // namespace panel
