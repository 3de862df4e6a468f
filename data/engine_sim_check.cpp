#include "data/engine_sim_check.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "data/reply_text.h"
#include "data/server_search.h"
#include "lan/ipv4_text.h"
#include "runtime/exceptions.h"
#include "win32_api.h"

namespace panel {

namespace {

// Torque1: a value every source of engine-sim serves.
constexpr std::int32_t kCheckedOffset = 0x2028;
// More than either answer takes; a peer that sends more is not engine-sim.
constexpr std::size_t kMostAnswerBytes = 1024;

class OwnedHandle {
 public:
  explicit OwnedHandle(SOCKET s) : s_(s) {}
  ~OwnedHandle() {
    if (s_ != INVALID_SOCKET) closesocket(s_);
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  SOCKET Get() const { return s_; }

 private:
  SOCKET s_;
};

// Whether s becomes ready to write (or, else, to read) before until. A
// connection that failed counts as not ready where the system reports it so
// (Windows), and fails its next call elsewhere.
bool Ready(SOCKET s, bool write, CheckClock::time_point until) {
  for (CheckClock::time_point now = CheckClock::now(); now < until; now = CheckClock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(until - now).count() + 1;
    timeval timeout{static_cast<long>(left / 1000000), static_cast<long>(left % 1000000)};
    fd_set ready;
    fd_set failed;
    FD_ZERO(&ready);
    FD_ZERO(&failed);
    FD_SET(s, &ready);
    FD_SET(s, &failed);
    const int count = select(static_cast<int>(s + 1), write ? nullptr : &ready, write ? &ready : nullptr, &failed,
                             &timeout);
    if (count < 0 || FD_ISSET(s, &failed)) return false;
    if (count > 0) return true;
  }
  return false;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
  });
}

bool IsNumber(std::string_view text) {
  for (const char separator : {'.', ','}) {
    try {
      ReplyToDouble(text, separator);
      return true;
    } catch (const EConvertError&) {
    }
  }
  return false;
}

// The refusal's head: "HTTP/1.1 426 ..." and, among its fields, "Upgrade: websocket".
bool IsLiveRefusal(std::string_view bytes) {
  const std::size_t end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos || !bytes.starts_with("HTTP/1.1 426 ")) return false;
  const std::string_view head = bytes.substr(0, end + 2);
  for (std::size_t at = head.find("\r\n"); at != std::string_view::npos && at + 2 < head.size();) {
    const std::size_t next = head.find("\r\n", at + 2);
    std::string_view line = head.substr(at + 2, next - at - 2);
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos && SameIgnoringCase(line.substr(0, colon), "upgrade")) {
      std::string_view value = line.substr(colon + 1);
      while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
      while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.remove_suffix(1);
      if (SameIgnoringCase(value, "websocket")) return true;
    }
    at = next;
  }
  return false;
}

std::string RequestFor(std::uint32_t ip, ServicePort port) {
  if (port.service == EngineSimService::Data) return RequestText(kCheckedOffset, "8") + std::string(1, '\0');
  return "GET /live HTTP/1.1\r\nHost: " + lan::DottedIPv4(ip) + ":" + std::to_string(port.port) +
         "\r\nConnection: close\r\n\r\n";
}

bool SendAll(SOCKET s, const std::string& bytes, CheckClock::time_point until) {
  for (std::size_t sent = 0; sent < bytes.size();) {
    if (!Ready(s, true, until)) return false;
    const int put = send(s, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
    if (put <= 0) return false;
    sent += static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

ServicePort PortToCheck(const Announcement& announcement) {
  if (announcement.tcpPort != 0) return {announcement.tcpPort, EngineSimService::Data};
  return {announcement.webPort, EngineSimService::Web};
}

bool IsEngineSimAnswer(EngineSimService service, std::string_view bytes) {
  if (service == EngineSimService::Web) return IsLiveRefusal(bytes);
  const std::size_t end = bytes.find('\0');
  return end != std::string_view::npos && end + 1 == bytes.size() && IsNumber(bytes.substr(0, end));
}

bool AnswersAsEngineSim(std::uint32_t ip, ServicePort port, CheckClock::time_point deadline) {
  if (port.port == 0) return false;
  const CheckClock::time_point until = std::min(deadline, CheckClock::now() + kCheckTime);
  const OwnedHandle s(socket(AF_INET, SOCK_STREAM, IPPROTO_TCP));
  if (s.Get() == INVALID_SOCKET) return false;
  u_long nonBlocking = 1;
  if (ioctlsocket(s.Get(), FIONBIO, &nonBlocking) != 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_addr.s_addr = htonl(ip);
  to.sin_port = htons(port.port);
  if (connect(s.Get(), reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    const int error = WSAGetLastError();
    if (error != WSAEWOULDBLOCK && error != WSAEINPROGRESS) return false;
  }
  // Writable with a failed connection on some systems: only a peer's name shows it connected.
  sockaddr_in peer{};
  int peerLength = sizeof peer;
  if (!Ready(s.Get(), true, until) ||
      getpeername(s.Get(), reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0 ||
      !SendAll(s.Get(), RequestFor(ip, port), until)) {
    return false;
  }
  std::string answer;
  char block[256];
  while (answer.size() <= kMostAnswerBytes && Ready(s.Get(), false, until)) {
    const int got = recv(s.Get(), block, sizeof block, 0);
    if (got <= 0) break;
    answer.append(block, static_cast<std::size_t>(got));
    if (IsEngineSimAnswer(port.service, answer)) return true;
  }
  return false;
}

bool FailedChecks::Lately(std::uint32_t ip, std::uint16_t port, CheckClock::time_point now) const {
  const auto found = failed_.find({ip, port});
  return found != failed_.end() && now - found->second < kCheckAgainAfter;
}

void FailedChecks::Failed(std::uint32_t ip, std::uint16_t port, CheckClock::time_point now) {
  std::erase_if(failed_, [now](const auto& entry) { return now - entry.second >= kCheckAgainAfter; });
  failed_[{ip, port}] = now;
}

}  // namespace panel
