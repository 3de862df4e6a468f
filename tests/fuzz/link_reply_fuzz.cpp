// A link server's reply: any bytes, walked by the link client against one of
// the requests the panel sends. Input: one byte picking the request (even: the
// ten engine readings; odd: the version handshake with the client's version
// written), then the reply block.
// Properties: a reply is taken only when it has the request's layout; the
// client writes its destinations only then, and only within them.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "data/link_block.h"
#include "data/sim_offsets.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

constexpr std::byte kUntouched{0xA5};

struct Request {
  std::vector<std::byte> area = std::vector<std::byte>(panel::kBlockLimit);
  std::vector<panel::QueuedRecord> queued;
  // One buffer per read, exactly its size, so that a write past it is caught.
  std::vector<std::vector<std::byte>> destinations;
  std::size_t bytes = 0;

  void Read(panel::RequestBuilder& builder, std::uint32_t offset, std::uint32_t size) {
    panel::QueuedRecord record;
    panel::fuzz::Check(builder.AddRead(offset, size, record), "read queued", "true", "false");
    destinations.emplace_back(size, kUntouched);
    queued.push_back(record);
  }
};

Request MakeRequest(bool handshake) {
  Request request;
  panel::RequestBuilder builder(request.area);
  if (handshake) {
    request.Read(builder, panel::kModuleVersionOffset, 4);
    request.Read(builder, panel::kSimulatorVersionOffset, 4);
    const std::array<std::byte, 2> version{std::byte{0x00}, std::byte{0x20}};
    panel::QueuedRecord write;
    builder.AddWrite(panel::kClientVersionOffset, version, write);
    request.queued.push_back(write);
  } else {
    for (const panel::EngineField& field : panel::kEngineFields) request.Read(builder, field.offset, panel::kEngineValueSize);
  }
  request.bytes = builder.Terminate();
  std::size_t next = 0;
  for (auto& record : request.queued) {
    if (record.id != panel::RecordId::Write) record.destination = request.destinations[next++].data();
  }
  return request;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  Request request = MakeRequest((data[0] & 1) != 0);
  // Its own heap block, exactly the reply's length.
  const std::vector<std::byte> reply(reinterpret_cast<const std::byte*>(data + 1),
                                     reinterpret_cast<const std::byte*>(data + size));
  if (panel::ReplyMatches(request.queued, request.bytes, reply)) {
    panel::fuzz::Check(reply.size() >= request.bytes, "a taken reply holds the whole block",
                       ">= " + std::to_string(request.bytes), std::to_string(reply.size()));
    panel::fuzz::Check(std::memcmp(reply.data(), request.area.data(), 4) == 0, "a taken reply starts with the request's first id",
                       "same", "different");
    panel::CopyReplies(request.queued, reply);
  } else {
    for (const auto& destination : request.destinations) {
      panel::fuzz::Check(std::ranges::all_of(destination, [](std::byte b) { return b == kUntouched; }),
                         "destinations of a refused reply", "untouched", "written");
    }
  }
  return 0;
}
