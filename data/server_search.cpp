#include "data/server_search.h"

#include <algorithm>

namespace panel {

namespace {

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(const std::string& a, const std::string& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) { return Lower(x) == Lower(y); });
}

}  // namespace

std::optional<ServerSearch> SearchFor(const std::string& server, const std::string& port) {
  if (server.empty() || server.front() != kSearchMark) return std::nullopt;
  return ServerSearch{server.substr(1), port == std::string(1, kSearchMark)};
}

bool Answers(const ServerSearch& search, const Announcement& announcement) {
  return (search.name.empty() || SameName(search.name, announcement.name)) &&
         (!search.portAnnounced || announcement.tcpPort != 0);
}

bool CheckedOnItsPort(const HeardAnnouncement& heard, CheckClock::time_point deadline) {
  return AnswersAsEngineSim(heard.ip, PortToCheck(heard.announcement), deadline);
}

std::optional<HeardAnnouncement> FindServer(AnnouncementReceiver& receiver, const ServerSearch& search,
                                            AnnouncementReceiver::Clock::time_point deadline,
                                            const EngineSimCheck& check) {
  FailedChecks failed;
  while (std::optional<HeardAnnouncement> heard = receiver.Next(deadline)) {
    if (!Answers(search, heard->announcement) || !IsHostAddress(heard->ip)) continue;
    const ServicePort port = PortToCheck(heard->announcement);
    const auto now = AnnouncementReceiver::Clock::now();
    if (failed.Lately(heard->ip, port.port, now)) continue;
    if (check(*heard, deadline)) return heard;
    failed.Failed(heard->ip, port.port, now);
  }
  return std::nullopt;
}

bool IsHostAddress(std::uint32_t ip) {
  const std::uint32_t first = ip >> 24;
  return first != 0 && first < 224;
}

}  // namespace panel
