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

double QueryRemoteValue(std::int32_t offset, const std::string& size) {
  if (NetClient == nullptr || !NetClient->Connected()) return 0;
  NetClient->SendText(RequestText(offset, size));
  // A reply may come in pieces: read on until its zero byte, so that no piece
  // is taken for the next value's reply.
  ReplyAssembler reply;
  for (;;) {
    const std::uint8_t* block = nullptr;
    std::int32_t length = 0;
    if (!NetClient->ReceiveBlock(block, length, kReplyWaitSeconds)) {
      Sleep(1);
      continue;
    }
    if (const auto text = reply.Add(block, length)) return ReplyToDouble(*text, UserDecimalSeparator());
  }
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
