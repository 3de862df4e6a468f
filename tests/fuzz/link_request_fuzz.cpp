// A link client's request block: any bytes, served by engine-sim's link
// server code with fixed readings. The block gets a heap block of exactly its
// length, so that any read or write past its end is caught.
#include <vector>

#include "data/link_block.h"
#include "tests/fuzz/fuzz_support.h"
#include "tools/engine_sim/sim_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine_sim::SimValues values(panel::EngineReadings{1.5, 2.5, 1200, 1210, 700, 710, 95, 96, 97, 98});
  std::vector<std::byte> block(reinterpret_cast<const std::byte*>(data), reinterpret_cast<const std::byte*>(data + size));
  values.BeginBlock();
  panel::ServeBlock(block, values);
  return 0;
}
