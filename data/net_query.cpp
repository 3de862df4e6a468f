#include "data/net_query.h"

#include "data/reply_text.h"
#include "data/sim_offsets.h"
#include "runtime/decimal_separator.h"
#include "win32_api.h"

namespace panel {

namespace {

constexpr std::int32_t kReplyWaitSeconds = 5;

}  // namespace

std::unique_ptr<TNxTcpBlockClient> NetClient;
std::unique_ptr<TNxDataExchange> NetExchange;

namespace {

// The reply to request, read up to its zero byte: a reply may come in
// pieces, and no piece may be taken for the next one's. Nothing, with
// nothing sent, when not connected.
std::optional<std::string> Ask(const std::string& request) {
  if (NetClient == nullptr || !NetClient->Connected()) return std::nullopt;
  NetClient->SendText(request);
  ReplyAssembler reply;
  for (;;) {
    const std::uint8_t* block = nullptr;
    std::int32_t length = 0;
    if (!NetClient->ReceiveBlock(block, length, kReplyWaitSeconds)) {
      Sleep(1);
      continue;
    }
    if (auto text = reply.Add(block, length)) return text;
  }
}

}  // namespace

double QueryRemoteValue(std::int32_t offset, const std::string& size) {
  const std::optional<std::string> text = Ask(RequestText(offset, size));
  return text ? ReplyToDouble(*text, UserDecimalSeparator()) : 0;
}

std::optional<SimulatorAircraft> FetchAircraftNet() {
  const auto title = Ask(TextRequestText(kAircraftTitleOffset, kAircraftTitleSize));
  const auto limits = Ask(TextRequestText(kAircraftLimitsOffset, kAircraftLimitsSize));
  if (!title || !limits) return std::nullopt;
  return SimulatorAircraft{*title, *limits};
}

EngineReadings FetchReadingsNet() {
  EngineReadings readings;
  for (const EngineField& field : kEngineFields) {
    readings.*field.field = QueryRemoteValue(static_cast<std::int32_t>(field.offset), "8");
  }
  Sleep(1);
  return readings;
}

}  // namespace panel
