// The request block of the simulator link: records back to back, little-
// endian and packed, ended by a 4-byte zero. Shared by the link client, which
// builds blocks and walks the replies, and by engine-sim's link server, which
// fills them. Pure code over caller-owned bytes: nothing here allocates.
//
// Records:
//   read, 32-bit client: id 1, offset (4), size (4), destination (4), reply space (size)
//   read, 64-bit client: id 4, offset (4), size (4), destination (8), reply space (size)
//   write:               id 2, offset (4), size (4), data (size)
// The destination field is the client's own business: the server never looks
// at it, and this client never trusts what comes back in it. So this client,
// though it may be a 64-bit program, sends the 32-bit read: the one form that
// every server accepts (older interface modules and their 32-bit-only
// stand-ins refuse id 4).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace panel {

// A whole block, terminator included, stays within this many bytes.
inline constexpr std::size_t kBlockLimit = 0x7F00;
// The shared area the block lives in on Windows (the block plus slack).
inline constexpr std::size_t kBlockAreaSize = kBlockLimit + 256;

enum class RecordId : std::uint32_t { Read32 = 1, Write = 2, Read64 = 4 };

inline constexpr std::size_t kRead64HeaderSize = 20;
inline constexpr std::size_t kRead32HeaderSize = 16;
inline constexpr std::size_t kWriteHeaderSize = 12;
inline constexpr std::size_t kTerminatorSize = 4;

// A 32-bit little-endian number at `at` (4 bytes): the block's fields, and
// the length before each block on the Linux link.
inline void PutU32(std::byte* at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<std::byte>(value >> (8 * i));
}
inline std::uint32_t GetU32(const std::byte* at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(at[i]) << (8 * i);
  return value;
}

// What the client queued: enough to check a reply against its request and
// to copy reply bytes out without trusting anything in the reply's headers.
struct QueuedRecord {
  RecordId id = RecordId::Read32;
  std::uint32_t offset = 0;
  std::uint32_t size = 0;
  std::size_t position = 0;       // of the record's header within the block
  void* destination = nullptr;    // reads only; where the reply bytes go
};

// Builds a block in a caller-owned area of at least kBlockLimit bytes.
// Records are appended in queue order; the caller keeps the area alive.
class RequestBuilder {
 public:
  explicit RequestBuilder(std::span<std::byte> area) : area_(area) {}

  // Appends a 32-bit read record (id 1, destination field 0) with zeroed
  // reply space. Returns false and changes nothing when the record and a
  // terminator would pass kBlockLimit (or the area); otherwise fills
  // `queued` (destination left to the caller).
  bool AddRead(std::uint32_t offset, std::uint32_t size, QueuedRecord& queued);
  // Appends a write record carrying data. Same bound as AddRead.
  bool AddWrite(std::uint32_t offset, std::span<const std::byte> data, QueuedRecord& queued);
  // Writes the terminator after the last record; returns the block's length
  // in bytes, terminator included.
  std::size_t Terminate();
  // Forgets every record (the area's bytes are left as they are).
  void Clear() { used_ = 0; }
  std::size_t Used() const { return used_; }

 private:
  std::span<std::byte> area_;
  std::size_t used_ = 0;
};

// True when reply has the layout of the request that `queued` describes:
// every record's id, offset and size at its position, nothing in between,
// and the terminator right after the last record (blockBytes, the request's
// length with terminator, must be reply.size() or less; bytes past the
// terminator are not looked at). Reads nothing outside reply.
bool ReplyMatches(std::span<const QueuedRecord> queued, std::size_t blockBytes,
                  std::span<const std::byte> reply);

// Copies each queued read's reply bytes from reply to its destination.
// Call only after ReplyMatches has said yes for the same arguments.
void CopyReplies(std::span<const QueuedRecord> queued, std::span<const std::byte> reply);

// Where a server takes the values from, and where writes go.
class ValueSource {
 public:
  virtual ~ValueSource() = default;
  // Called once before a block's records are served, so that all values of
  // one exchange come from one instant.
  virtual void BeginBlock() {}
  // Fills out with the bytes at offset .. offset + out.size() - 1.
  virtual void Read(std::uint32_t offset, std::span<std::byte> out) = 0;
  virtual void Write(std::uint32_t offset, std::span<const std::byte> data) = 0;
};

// Which read records a server takes: both forms, or only the 32-bit one as
// the older interface modules do (a 64-bit read is then an unknown id).
enum class ReadForms { Both, Only32 };

// The server's side: walks the records of block from its start, fills each
// read's reply space from source and hands each write to source, until a
// 4-byte zero id. Returns false at an unknown id (id 4 too under
// ReadForms::Only32), or at a record (header, reply space or data) or
// terminator that would pass the end of block; the records before it have
// been served. Reads and writes nothing outside block.
bool ServeBlock(std::span<std::byte> block, ValueSource& source, ReadForms forms);

}  // namespace panel
