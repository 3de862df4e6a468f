// Whether an engine-sim serves at an address an announcement came from,
// before the address is followed: anyone on the network can send the
// datagram, so its word alone never decides. The check is one TCP
// connection and one request that engine-sim answers in its known way:
//   data port: one value request ("8232,8,2" and a zero byte); the reply
//              is a number (digits, at most one decimal separator) and a
//              zero byte, which an echo of the request is not;
//   web port:  "GET /live" without a WebSocket upgrade; engine-sim refuses
//              it with "426" and "Upgrade: websocket".
// Needs WinSock started (on Windows).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <string_view>
#include <utility>

#include "data/announcement.h"

namespace panel {

using CheckClock = std::chrono::steady_clock;

// The most a check takes: enough for a lost SYN's resend (1 s) and a reply.
inline constexpr std::chrono::seconds kCheckTime{2};
// How long an address that failed its check is not checked again.
inline constexpr std::chrono::seconds kCheckAgainAfter{10};

enum class EngineSimService { Data, Web };

struct ServicePort {
  std::uint16_t port = 0;
  EngineSimService service = EngineSimService::Data;
};

// The port of announcement to check: its data server's when announced (what
// a panel connects to), else its web page's.
ServicePort PortToCheck(const Announcement& announcement);

// Whether bytes, all that came before the connection closed or the check's
// time ran out, are engine-sim's answer to the check's request on service.
bool IsEngineSimAnswer(EngineSimService service, std::string_view bytes);

// Whether an engine-sim answers at ip (host byte order) and port on
// service, within kCheckTime and before deadline, whichever comes first.
// False for every failure: no connection, a wrong answer, no answer in time.
// Blocks the calling thread for at most that long.
bool AnswersAsEngineSim(std::uint32_t ip, ServicePort port, CheckClock::time_point deadline);

// Addresses whose check failed, each passed over for kCheckAgainAfter, so
// that a forged announcement each second costs one check in ten seconds.
// Holds only those that failed within that time. Not thread-safe.
class FailedChecks {
 public:
  // Whether ip and port failed their check within kCheckAgainAfter of now.
  bool Lately(std::uint32_t ip, std::uint16_t port, CheckClock::time_point now) const;
  // ip and port failed their check at now.
  void Failed(std::uint32_t ip, std::uint16_t port, CheckClock::time_point now);

 private:
  std::map<std::pair<std::uint32_t, std::uint16_t>, CheckClock::time_point> failed_;
};

}  // namespace panel
