// The request block: the bytes the client builds, the bound, the check of a
// reply against its request, and the server's walk over untrusted blocks.
#include "data/link_block.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "data/sim_offsets.h"

namespace panel {
namespace {

// Puts the value together from its lowest byte up, so the result depends neither on the host's
// byte order nor on alignment: 34 12 00 00 gives 0x1234.
std::uint32_t U32At(std::span<const std::byte> bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= std::to_integer<std::uint32_t>(bytes[at + i]) << (8 * i);
  return value;
}

// The counterpart of U32At(): appends the lowest byte first, and the cast keeps just the low 8
// bits of each shifted value.
void PutU32(std::vector<std::byte>& bytes, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::byte>(value >> (8 * i)));
}

// Every server takes this form: id 1, a 16-byte header whose 4-byte
// destination field is 0, then the reply space.
TEST(LinkBlock, TenReadsArePacked32BitRecordsWithZeroedReplySpaceAndATerminator) {
  // Filled with a value other than zero, so that zeros written by the builder can be told from
  // bytes it never touched.
  std::vector<std::byte> area(kBlockAreaSize, std::byte{0xAA});
  RequestBuilder builder(area);
  std::array<QueuedRecord, 10> queued;
  for (std::size_t i = 0; i < kEngineFields.size(); ++i) {
    ASSERT_TRUE(builder.AddRead(kEngineFields[i].offset, 8, queued[i])) << "read " << i;
  }
  const std::size_t bytes = builder.Terminate();
  // Ten records of 16 header bytes and 8 reply bytes take 240 bytes, and the terminator adds 4,
  // which makes 244.
  EXPECT_EQ(bytes, 10u * (16 + 8) + 4);
  for (std::size_t i = 0; i < kEngineFields.size(); ++i) {
    const std::size_t at = i * 24;
    SCOPED_TRACE("record " + std::to_string(i));
    // The position is the byte offset of the record within the block, which is how a reply is
    // later matched to its request.
    EXPECT_EQ(queued[i].position, at);
    EXPECT_EQ(U32At(area, at), 1u) << "id";
    EXPECT_EQ(U32At(area, at + 4), kEngineFields[i].offset) << "offset";
    EXPECT_EQ(U32At(area, at + 8), 8u) << "size";
    EXPECT_EQ(U32At(area, at + 12), 0u) << "destination field";
    for (std::size_t b = at + 16; b < at + 24; ++b) EXPECT_EQ(area[b], std::byte{0}) << "reply byte " << b;
  }
  EXPECT_EQ(U32At(area, 240), 0u) << "terminator";
  // Byte 244 is the first one after the terminator and must still hold the filling.
  EXPECT_EQ(area[244], std::byte{0xAA}) << "nothing written past the terminator";
}

TEST(LinkBlock, WriteRecordCarriesItsData) {
  std::vector<std::byte> area(kBlockAreaSize);
  RequestBuilder builder(area);
  QueuedRecord queued;
  const std::array<std::byte, 2> data{std::byte{0x34}, std::byte{0x12}};
  ASSERT_TRUE(builder.AddWrite(kClientVersionOffset, data, queued));
  // A write has no destination field, so its header is 12 bytes. The data follows at once, without
  // padding: 12 + 2 + 4 = 18.
  EXPECT_EQ(builder.Terminate(), 12u + 2 + 4);
  EXPECT_EQ(U32At(area, 0), 2u);
  EXPECT_EQ(U32At(area, 4), kClientVersionOffset);
  EXPECT_EQ(U32At(area, 8), 2u);
  EXPECT_EQ(area[12], std::byte{0x34});
  EXPECT_EQ(area[13], std::byte{0x12});
}

TEST(LinkBlock, RecordsStayWithinTheBlockLimitTerminatorIncluded) {
  std::vector<std::byte> area(kBlockAreaSize);
  RequestBuilder builder(area);
  QueuedRecord queued;
  // The most a single read can ask for once its 16-byte header and the 4-byte terminator are taken
  // from the limit.
  const std::uint32_t largest = static_cast<std::uint32_t>(kBlockLimit - 16 - 4);
  EXPECT_FALSE(builder.AddRead(0, largest + 1, queued)) << "one byte too many";
  EXPECT_EQ(builder.Used(), 0u) << "a refused record changes nothing";
  ASSERT_TRUE(builder.AddRead(0, largest, queued));
  EXPECT_EQ(builder.Terminate(), kBlockLimit);
  // Even a read of no bytes needs a header, and no room is left for one.
  EXPECT_FALSE(builder.AddRead(0, 0, queued)) << "the block is full";
  // In 32-bit arithmetic, 16 plus this size would come to 15 and look small, so the bound must not
  // rest on such a sum.
  EXPECT_FALSE(builder.AddRead(0, 0xFFFFFFFFu, queued)) << "a size that would wrap";
}

// A request of two reads and its answer, as a server would give it.
struct Exchange {
  std::vector<std::byte> area = std::vector<std::byte>(kBlockAreaSize);
  std::array<QueuedRecord, 3> queued;
  std::size_t bytes = 0;
  // Neither starting value occurs in the answer, so a destination that was not filled is noticed.
  double first = -1;
  std::uint32_t second = 7;

  // The records keep pointers to members of this object. A copy of an Exchange would still point
  // into the original, so each test uses the one it constructs. The write gets no destination, as
  // nothing comes back for it.
  Exchange() {
    RequestBuilder builder(area);
    builder.AddRead(0x2028, 8, queued[0]);
    queued[0].destination = &first;
    const std::array<std::byte, 2> version{std::byte{1}, std::byte{0}};
    builder.AddWrite(0x330A, version, queued[1]);
    builder.AddRead(0x3304, 4, queued[2]);
    queued[2].destination = &second;
    bytes = builder.Terminate();
  }

  // Records at 0 (read, 16 + 8), 24 (write, 12 + 2) and 38 (read, 16 + 4).
  std::vector<std::byte> Answer() const {
    // A reply repeats the request's headers, so it starts as a copy of the request. Only the two
    // reply spaces are filled, at 0 + 16 = 16 and at 38 + 16 = 54.
    std::vector<std::byte> reply(area.begin(), area.begin() + bytes);
    const double value = 0.853;
    std::memcpy(reply.data() + 16, &value, 8);
    const std::uint32_t version = 0x40000000;
    std::memcpy(reply.data() + 38 + 16, &version, 4);
    return reply;
  }
};

TEST(LinkBlock, MatchingReplyIsCopiedToEachDestination) {
  Exchange exchange;
  const std::vector<std::byte> reply = exchange.Answer();
  ASSERT_TRUE(ReplyMatches(exchange.queued, exchange.bytes, reply));
  CopyReplies(exchange.queued, reply);
  EXPECT_EQ(exchange.first, 0.853);
  EXPECT_EQ(exchange.second, 0x40000000u);
}

TEST(LinkBlock, RepliesThatDoNotMatchTheirRequestAreRefused) {
  const Exchange exchange;
  struct Case {
    const char* name;
    void (*spoil)(std::vector<std::byte>&);
  };
  // Apart from the two length cases, each one changes a single byte of a good reply. Byte 4 is the
  // lowest byte of the first offset, so 0x2028 becomes 0x2030; byte 24 + 8 is the size of the
  // write, which goes from 2 to 3. The terminator takes the last four bytes and must be zero.
  const Case cases[] = {
      {"shorter than the request", [](std::vector<std::byte>& r) { r.resize(r.size() - 1); }},
      {"the 64-bit read's id", [](std::vector<std::byte>& r) { r[0] = std::byte{4}; }},
      {"another offset", [](std::vector<std::byte>& r) { r[4] = std::byte{0x30}; }},
      {"another size", [](std::vector<std::byte>& r) { r[8] = std::byte{4}; }},
      {"write record changed", [](std::vector<std::byte>& r) { r[24 + 8] = std::byte{3}; }},
      {"no terminator", [](std::vector<std::byte>& r) { r[r.size() - 4] = std::byte{4}; }},
      {"empty", [](std::vector<std::byte>& r) { r.clear(); }},
  };
  for (const Case& c : cases) {
    // Every case starts from a new answer, so that the damage does not add up.
    std::vector<std::byte> reply = exchange.Answer();
    c.spoil(reply);
    EXPECT_FALSE(ReplyMatches(exchange.queued, exchange.bytes, reply)) << c.name;
  }
  std::vector<std::byte> longer = exchange.Answer();
  longer.resize(longer.size() + 16);
  EXPECT_TRUE(ReplyMatches(exchange.queued, exchange.bytes, longer)) << "bytes past the terminator are not looked at";
}

// Records what the walk asked for, and checks it stayed inside the block.
class RecordingSource : public ValueSource {
 public:
  // Only a view of the block is kept. The vector behind it must not grow or go away while the
  // source is in use, or the bounds would refer to freed memory.
  explicit RecordingSource(std::span<const std::byte> block) : block_(block) {}
  void Read(std::uint32_t offset, std::span<std::byte> out) override {
    Check(out.data(), out.size());
    reads.push_back(offset);
    // Reply space starts as zero, so this value shows afterwards which bytes were filled.
    std::memset(out.data(), 0x5C, out.size());
  }
  void Write(std::uint32_t offset, std::span<const std::byte> data) override {
    Check(data.data(), data.size());
    writes.push_back(offset);
  }
  std::vector<std::uint32_t> reads;
  std::vector<std::uint32_t> writes;
  bool outside = false;

 private:
  void Check(const std::byte* at, std::size_t size) {
    // A range may end exactly at the end of the block, hence the strict comparison. The flag is
    // never cleared, so one access outside remains visible after the walk.
    if (at < block_.data() || at + size > block_.data() + block_.size()) outside = true;
  }
  std::span<const std::byte> block_;
};

// Records as a client of either kind sends them, reply space zeroed.
void PutRead64(std::vector<std::byte>& block, std::uint32_t offset, std::uint32_t size) {
  // The 64-bit form has a 20-byte header: id 4, offset, size, and a destination field of 8 bytes
  // given as two zero words. The resize then appends the reply space as zeros.
  PutU32(block, 4); PutU32(block, offset); PutU32(block, size); PutU32(block, 0); PutU32(block, 0);
  block.resize(block.size() + size);
}
void PutRead32(std::vector<std::byte>& block, std::uint32_t offset, std::uint32_t size) {
  // The 32-bit form differs in its id and in having one destination word, so the reply space
  // starts at byte 16.
  PutU32(block, 1); PutU32(block, offset); PutU32(block, size); PutU32(block, 0);
  block.resize(block.size() + size);
}
void PutWrite(std::vector<std::byte>& block, std::uint32_t offset, std::uint32_t size) {
  // With no destination field, the data starts at byte 12; its bytes are left zero because the
  // source records just the offset.
  PutU32(block, 2); PutU32(block, offset); PutU32(block, size);
  block.resize(block.size() + size);
}

TEST(LinkBlock, ServerFillsReadsOfBothFormsAndTakesWrites) {
  std::vector<std::byte> block;
  PutRead64(block, 0x2028, 8);
  PutRead32(block, 0x2128, 2);
  PutWrite(block, 0x330A, 2);
  PutU32(block, 0);
  // Constructed once the block is complete, because appending more could move the vector's storage
  // away from the source's view.
  RecordingSource source(block);
  ASSERT_TRUE(ServeBlock(block, source, ReadForms::Both));
  EXPECT_EQ(source.reads, (std::vector<std::uint32_t>{0x2028, 0x2128}));
  EXPECT_EQ(source.writes, (std::vector<std::uint32_t>{0x330A}));
  // The first record has 20 header bytes and 8 reply bytes, so its reply space starts at 20 and
  // the next record at 28. That one has a 16-byte header, which puts its reply space at 28 + 16 =
  // 44.
  EXPECT_EQ(block[20], std::byte{0x5C}) << "64-bit read's reply space";
  EXPECT_EQ(block[28 + 16], std::byte{0x5C}) << "32-bit read's reply space";
  EXPECT_EQ(U32At(block, 12), 0u) << "destination field untouched";
}

// A server of the older kind takes 32-bit reads and writes, and refuses a
// block at its first 64-bit read as at any unknown id.
TEST(LinkBlock, ServerTakingOnly32BitReadsRefusesABlockWithA64BitRead) {
  struct Case {
    const char* name;
    ReadForms forms;
    void (*build)(std::vector<std::byte>&);
    bool served;
    std::vector<std::uint32_t> reads;  // served, in order
  };
  // A refusal does not undo earlier work: in the third case the read of 0x2028 is served, the
  // 64-bit read stops the walk, and 0x2408 is never reached. The last case sends the same block
  // with both forms allowed, so the refusal comes from the form and not from the block.
  const Case cases[] = {
      {"32-bit reads and a write", ReadForms::Only32,
       [](std::vector<std::byte>& b) { PutRead32(b, 0x3304, 4); PutWrite(b, 0x330A, 2); PutRead32(b, 0x2028, 8); },
       true, {0x3304, 0x2028}},
      {"a 64-bit read alone", ReadForms::Only32, [](std::vector<std::byte>& b) { PutRead64(b, 0x2028, 8); },
       false, {}},
      {"a 64-bit read after a 32-bit one", ReadForms::Only32,
       [](std::vector<std::byte>& b) { PutRead32(b, 0x2028, 8); PutRead64(b, 0x2128, 8); PutRead32(b, 0x2408, 8); },
       false, {0x2028}},
      {"the same block, both forms taken", ReadForms::Both,
       [](std::vector<std::byte>& b) { PutRead32(b, 0x2028, 8); PutRead64(b, 0x2128, 8); PutRead32(b, 0x2408, 8); },
       true, {0x2028, 0x2128, 0x2408}},
  };
  for (const Case& c : cases) {
    std::vector<std::byte> block;
    c.build(block);
    PutU32(block, 0);
    RecordingSource source(block);
    EXPECT_EQ(ServeBlock(block, source, c.forms), c.served) << c.name;
    EXPECT_EQ(source.reads, c.reads) << c.name;
    EXPECT_FALSE(source.outside) << c.name;
  }
}

TEST(LinkBlock, ServerRefusesMalformedBlocksWithoutLeavingThem) {
  struct Case {
    const char* name;
    std::vector<std::uint32_t> words;  // the block, as 32-bit words
    std::size_t served;                // reads served before the refusal
  };
  // Sizes are checked against what is left of the block. In the second case 24 bytes hold a
  // 20-byte header and 4 bytes of the 8 asked for. In the third, 20 + 0xFFFFFFF0 would wrap to 4
  // in 32 bits and seem to fit. The record without terminator fills its 24 bytes exactly, so its
  // read is served before the walk finds no further word.
  const Case cases[] = {
      {"unknown id", {3, 0x2028, 8, 0, 0, 0, 0}, 0},
      {"reply space past the end", {4, 0x2028, 8, 0, 0, 0}, 0},
      {"size larger than the block", {4, 0x2028, 0xFFFFFFF0u, 0, 0, 0}, 0},
      {"header cut short", {4, 0x2028}, 0},
      {"write data past the end", {2, 0x330A, 64, 0}, 0},
      {"no terminator after a good record", {4, 0x2028, 4, 0, 0, 0}, 1},
      {"empty block", {}, 0},
  };
  for (const Case& c : cases) {
    // The block sits inside a larger buffer whose tail must stay untouched.
    std::vector<std::byte> buffer;
    for (std::uint32_t w : c.words) PutU32(buffer, w);
    const std::size_t size = buffer.size();
    buffer.resize(size + 64, std::byte{0xEE});
    // The view is made after the buffer has its final size, since growing may move the storage. It
    // ends where the case's words end, with the marked tail directly behind it.
    const std::span<std::byte> block(buffer.data(), size);
    RecordingSource source(block);
    EXPECT_FALSE(ServeBlock(block, source, ReadForms::Both)) << c.name;
    // The source's flag covers the ranges handed to it; the loop below covers writes that the walk
    // might make by itself.
    EXPECT_FALSE(source.outside) << c.name;
    EXPECT_EQ(source.reads.size(), c.served) << c.name;
    for (std::size_t i = size; i < buffer.size(); ++i) {
      ASSERT_EQ(buffer[i], std::byte{0xEE}) << c.name << ": byte " << i - size << " past the block";
    }
  }
}

}  // namespace
}  // namespace panel
