// A datagram from X-Plane: any bytes, taken by engine-sim's X-Plane source
// code. The datagram gets a heap block of exactly its length, so that any
// read past its end is caught. Checks besides memory safety: a datagram is
// taken only when it has the answer's header and whole pairs, a refused one
// changes no value, and every reading served from what was taken is a finite
// number, and the datarefs said to be answered are the pairs' known indices.
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/sources/xplane/xplane_protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::byte> datagram(reinterpret_cast<const std::byte*>(data),
                                        reinterpret_cast<const std::byte*>(data + size));
  engine_sim::XPlaneValues values{};
  values.fill(1.0f);
  const engine_sim::XPlaneValues before = values;
  const std::optional<engine_sim::XPlaneAnswered> answered = engine_sim::TakeAnswer(datagram, values);
  const bool taken = answered.has_value();
  const bool wellFormed = size >= 13 && (size - 5) % 8 == 0 && std::memcmp(data, "RREF", 4) == 0;
  panel::fuzz::Check(taken == wellFormed, "taken exactly when well formed", wellFormed ? "taken" : "refused",
                     taken ? "taken" : "refused");
  if (taken) {
    engine_sim::XPlaneAnswered expected;
    for (std::size_t at = 5; at + 8 <= size; at += 8) {
      std::uint32_t index = 0;
      std::memcpy(&index, data + at, 4);  // little-endian hosts only, as the fuzzers run
      if (index < engine_sim::kXPlaneDatarefCount) expected.set(index);
    }
    panel::fuzz::Check(*answered == expected, "the datarefs answered", expected.to_string(), answered->to_string());
  } else {
    panel::fuzz::Check(std::memcmp(&values, &before, sizeof values) == 0, "a refused datagram changes nothing",
                       "values unchanged", "values changed");
  }
  const panel::EngineReadings r = engine_sim::ConvertXPlaneValues(values);
  for (double reading : {r.Torque1, r.Torque2, r.PropRPM1, r.PropRPM2, r.ITT1, r.ITT2, r.NH1, r.NL1, r.NH2, r.NL2}) {
    panel::fuzz::Check(std::isfinite(reading), "every reading finite", "a finite number", std::to_string(reading));
  }
  engine_sim::XPlaneFeed feed;
  feed.Take(datagram, engine_sim::XPlaneFeed::Clock::time_point{});
  return 0;
}
