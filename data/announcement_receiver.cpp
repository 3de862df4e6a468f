#include "data/announcement_receiver.h"

#include <cstddef>

namespace panel {

std::unique_ptr<AnnouncementReceiver> AnnouncementReceiver::OnNetwork(std::string& error) {
  std::unique_ptr<lan::UdpSocket> socket = lan::UdpSocket::OpenShared(lan::kAnyIp, kAnnouncementPort, error);
  if (socket == nullptr || socket->JoinGroup(kAnnouncementGroup, error) == 0) return nullptr;
  return std::unique_ptr<AnnouncementReceiver>(new AnnouncementReceiver(std::move(socket)));
}

std::unique_ptr<AnnouncementReceiver> AnnouncementReceiver::OnLoopback(std::uint16_t port, std::string& error) {
  std::unique_ptr<lan::UdpSocket> socket = lan::UdpSocket::Open(lan::kLoopbackIp, port, error);
  if (socket == nullptr) return nullptr;
  return std::unique_ptr<AnnouncementReceiver>(new AnnouncementReceiver(std::move(socket)));
}

AnnouncementReceiver::~AnnouncementReceiver() = default;

std::optional<HeardAnnouncement> AnnouncementReceiver::Next(Clock::time_point deadline) {
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    // Rounded up, so that the wait never ends before the deadline.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // A longer datagram than the longest announcement is dropped.
    std::byte datagram[kMostAnnouncementBytes];
    lan::UdpAddress sender;
    const std::optional<std::size_t> got = socket_->Receive(datagram, sender, left);
    if (!got) continue;
    std::optional<Announcement> announcement = ParseAnnouncement(reinterpret_cast<const std::uint8_t*>(datagram), *got);
    if (announcement) return HeardAnnouncement{sender.ip, std::move(*announcement)};
  }
  return std::nullopt;
}

}  // namespace panel
