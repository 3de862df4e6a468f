// engine-sim's Windows server with one link message: it serves the client's
// mapping from the message's offset on and never reads or writes past the
// mapping's real end or the block area, whatever the records claim.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "data/link_block.h"
#include "data/link_ipc_win32.h"
#include "engine_sim/serve/serve_mapping_win32.h"
#include "engine_sim/serve/sim_values.h"

namespace panel {
namespace {

constexpr std::size_t kPage = 4096;
constexpr std::byte kUntouched{0xAB};
constexpr double kTorque1 = 0.625;

// A client's mapping of a given size, named by a global atom, every byte
// kUntouched to begin with.
class ClientMapping {
 public:
  explicit ClientMapping(std::size_t size) : size_(size) {
    static unsigned counter = 0;
    const std::string name = "engine-panel-serve-test:" + std::to_string(GetCurrentProcessId()) + ":" +
                             std::to_string(++counter);
    mapping_ = KernelHandle{CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                               static_cast<DWORD>(size), name.c_str())};
    view_ = MappedView{MapViewOfFile(mapping_.Get(), FILE_MAP_WRITE, 0, 0, size)};
    atom_ = GlobalAtom{GlobalAddAtomA(name.c_str())};
    if (view_) std::memset(view_.Get(), static_cast<int>(kUntouched), size);
  }
  bool Made() const { return mapping_ && view_ && atom_; }
  ATOM Atom() const { return atom_.Get(); }
  std::byte* At(std::size_t position) const { return static_cast<std::byte*>(view_.Get()) + position; }
  std::size_t Size() const { return size_; }

 private:
  std::size_t size_;
  KernelHandle mapping_;
  MappedView view_;
  GlobalAtom atom_;
};

void PutWord(std::byte* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

// A 64-bit read header of `size` bytes at the Torque1 offset, without the
// reply space (that is whatever follows in the mapping).
void PutReadHeader(std::byte* at, std::uint32_t size) {
  PutWord(at, static_cast<std::uint32_t>(RecordId::Read64));
  PutWord(at + 4, 0x2028);
  PutWord(at + 8, size);
  std::memset(at + 12, 0, 8);
}

struct Case {
  const char* what;
  std::size_t mappingSize;
  LPARAM offset;            // where the client says the block starts
  std::size_t blockAt;      // where the test puts its read header (none past the end)
  std::uint32_t readSize;
  bool served;
};

// A whole page maps even for a smaller mapping, so one page is the smallest
// real size; the block area's bound holds even in a larger mapping.
const Case kCases[] = {
    {"a read at the view's start", kBlockAreaSize, 0, 0, 8, true},
    {"a read from an offset into the view", kBlockAreaSize, 64, 64, 8, true},
    {"a read ending right at a one-page mapping's end", kPage, kPage - 32, kPage - 32, 8, true},
    {"a read running past a one-page mapping's end", kPage, kPage - 24, kPage - 24, 8, false},
    {"a read claiming more than a one-page mapping holds", kPage, 0, 0, 0x7000, false},
    {"a read running past the block area of a larger mapping", 16 * kPage, 0, 0, 0x8000, false},
    {"an offset at the mapping's end", kPage, static_cast<LPARAM>(kPage), kPage, 0, false},
    {"an offset past the block area of a larger mapping", 16 * kPage,
     static_cast<LPARAM>(kBlockAreaSize), kBlockAreaSize, 8, false},
    {"a negative offset", kPage, -8, 0, 8, false},
};

TEST(ServeMappedBlock, ServesInsideAndRefusesPastTheRealEnd) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    ClientMapping mapping(c.mappingSize);
    ASSERT_TRUE(mapping.Made());
    const std::size_t replyAt = c.blockAt + kRead64HeaderSize;
    if (c.blockAt + kRead64HeaderSize <= mapping.Size()) {
      PutReadHeader(mapping.At(c.blockAt), c.readSize);
      if (replyAt + c.readSize + kTerminatorSize <= mapping.Size()) {
        PutWord(mapping.At(replyAt + c.readSize), 0);
      }
    }
    const std::vector<std::byte> before(mapping.At(0), mapping.At(0) + mapping.Size());
    engine_sim::SimValues values(EngineReadings{.Torque1 = kTorque1});
    EXPECT_EQ(engine_sim::ServeMappedBlock(mapping.Atom(), c.offset, values, ReadForms::Both), c.served);

    if (c.served) {
      double torque = 0;
      std::memcpy(&torque, mapping.At(replyAt), sizeof torque);
      EXPECT_EQ(torque, kTorque1);
    } else {
      // A refused block is not half served: no byte of the mapping changed.
      EXPECT_EQ(std::memcmp(before.data(), mapping.At(0), mapping.Size()), 0);
    }
  }
}

TEST(ServeMappedBlock, UnknownAtomOrMappingIsRefused) {
  engine_sim::SimValues values(EngineReadings{});
  EXPECT_FALSE(engine_sim::ServeMappedBlock(0, 0, values, ReadForms::Both)) << "no atom";
  const GlobalAtom orphan{GlobalAddAtomA("engine-panel-serve-test:no such mapping")};
  ASSERT_TRUE(orphan);
  EXPECT_FALSE(engine_sim::ServeMappedBlock(orphan.Get(), 0, values, ReadForms::Both)) << "an atom naming no mapping";
}

}  // namespace
}  // namespace panel
