// A link client's request block: any bytes, served by engine-sim's link
// server code with fixed readings, once taking both read forms and once only
// the 32-bit one. Each serving gets a heap block of exactly the input's
// length, so that any read or write past its end is caught.
// Property: a block the 32-bit-only server takes is one the other takes too,
// filled byte for byte the same.
#include <string>
#include <vector>

#include "data/link_block.h"
#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/serve/sim_values.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine_sim::SimValues values(panel::EngineReadings{1.5, 2.5, 1200, 1210, 700, 710, 95, 96, 97, 98});
  const auto* bytes = reinterpret_cast<const std::byte*>(data);
  const std::vector<std::byte> input(bytes, bytes + size);
  std::vector<std::byte> both = input;
  std::vector<std::byte> only32 = input;
  const bool servedBoth = panel::ServeBlock(both, values, panel::ReadForms::Both);
  if (panel::ServeBlock(only32, values, panel::ReadForms::Only32)) {
    panel::fuzz::Check(servedBoth, "a block the 32-bit-only server takes, served with both forms", "true", "false");
    panel::fuzz::Check(both == only32, "the two servings' blocks", "the same bytes", "different");
  }
  return 0;
}
