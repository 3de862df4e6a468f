#include "data/link_block.h"

#include <algorithm>
#include <cstring>

namespace panel {

namespace {

std::size_t HeaderSize(RecordId id) {
  switch (id) {
    case RecordId::Read64: return kRead64HeaderSize;
    case RecordId::Read32: return kRead32HeaderSize;
    case RecordId::Write: return kWriteHeaderSize;
  }
  return 0;
}

bool Accepted(std::uint32_t id, ReadForms forms) {
  switch (id) {
    case static_cast<std::uint32_t>(RecordId::Read32):
    case static_cast<std::uint32_t>(RecordId::Write): return true;
    case static_cast<std::uint32_t>(RecordId::Read64): return forms == ReadForms::Both;
    default: return false;
  }
}

}  // namespace

bool RequestBuilder::AddRead(std::uint32_t offset, std::uint32_t size, QueuedRecord& queued) {
  const std::size_t limit = std::min(kBlockLimit, area_.size());
  if (size > limit || used_ + kRead32HeaderSize + size + kTerminatorSize > limit) return false;
  std::byte* at = area_.data() + used_;
  PutU32(at, static_cast<std::uint32_t>(RecordId::Read32));
  PutU32(at + 4, offset);
  PutU32(at + 8, size);
  // The destination field stays zero: the client keeps its destinations to itself.
  std::memset(at + 12, 0, 4 + size);
  queued = QueuedRecord{RecordId::Read32, offset, size, used_, nullptr};
  used_ += kRead32HeaderSize + size;
  return true;
}

bool RequestBuilder::AddWrite(std::uint32_t offset, std::span<const std::byte> data, QueuedRecord& queued) {
  const std::size_t limit = std::min(kBlockLimit, area_.size());
  if (data.size() > limit || used_ + kWriteHeaderSize + data.size() + kTerminatorSize > limit) return false;
  std::byte* at = area_.data() + used_;
  const auto size = static_cast<std::uint32_t>(data.size());
  PutU32(at, static_cast<std::uint32_t>(RecordId::Write));
  PutU32(at + 4, offset);
  PutU32(at + 8, size);
  if (size != 0) std::memcpy(at + kWriteHeaderSize, data.data(), size);
  queued = QueuedRecord{RecordId::Write, offset, size, used_, nullptr};
  used_ += kWriteHeaderSize + size;
  return true;
}

std::size_t RequestBuilder::Terminate() {
  PutU32(area_.data() + used_, 0);
  return used_ + kTerminatorSize;
}

bool ReplyMatches(std::span<const QueuedRecord> queued, std::size_t blockBytes,
                  std::span<const std::byte> reply) {
  if (blockBytes > reply.size() || blockBytes < kTerminatorSize) return false;
  std::size_t expected = 0;
  for (const QueuedRecord& record : queued) {
    const std::size_t header = HeaderSize(record.id);
    if (record.position != expected || expected + header + record.size > blockBytes - kTerminatorSize) {
      return false;
    }
    const std::byte* at = reply.data() + expected;
    if (GetU32(at) != static_cast<std::uint32_t>(record.id) || GetU32(at + 4) != record.offset ||
        GetU32(at + 8) != record.size) {
      return false;
    }
    expected += header + record.size;
  }
  return expected + kTerminatorSize == blockBytes && GetU32(reply.data() + expected) == 0;
}

void CopyReplies(std::span<const QueuedRecord> queued, std::span<const std::byte> reply) {
  for (const QueuedRecord& record : queued) {
    if (record.id == RecordId::Write || record.destination == nullptr || record.size == 0) continue;
    std::memcpy(record.destination, reply.data() + record.position + HeaderSize(record.id), record.size);
  }
}

bool ServeBlock(std::span<std::byte> block, ValueSource& source, ReadForms forms) {
  source.BeginBlock();
  std::size_t at = 0;
  for (;;) {
    const std::size_t left = block.size() - at;
    if (left < kTerminatorSize) return false;
    const std::uint32_t id = GetU32(block.data() + at);
    if (id == 0) return true;
    if (!Accepted(id, forms)) return false;
    const std::size_t header = HeaderSize(static_cast<RecordId>(id));
    if (left < header) return false;
    const std::uint32_t offset = GetU32(block.data() + at + 4);
    const std::uint32_t size = GetU32(block.data() + at + 8);
    if (size > left - header) return false;
    const std::span<std::byte> payload = block.subspan(at + header, size);
    if (id == static_cast<std::uint32_t>(RecordId::Write)) {
      source.Write(offset, payload);
    } else {
      source.Read(offset, payload);
    }
    at += header + size;
  }
}

}  // namespace panel
