// A datagram on X-Plane's beacon port: any bytes, read by engine-sim's
// beacon parser. The datagram gets a heap block of exactly its length, so
// that any read past its end is caught. Checks besides memory safety: a
// beacon is taken exactly when it has the header, major version 1 and the
// fields up to the port; its name holds no zero byte and lies within the
// datagram; a further port only from minor version 2; and the line shown to
// the user is printable text, and so is the finder's.
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/sources/xplane/xplane_beacon.h"
#include "engine_sim/sources/xplane/xplane_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::byte> datagram(reinterpret_cast<const std::byte*>(data),
                                        reinterpret_cast<const std::byte*>(data + size));
  const std::optional<engine_sim::XPlaneBeacon> beacon = engine_sim::ParseXPlaneBeacon(datagram);
  const bool wellFormed = size >= 21 && std::string(reinterpret_cast<const char*>(data), 5) == std::string("BECN\0", 5) &&
                          data[5] == 1;
  panel::fuzz::Check(beacon.has_value() == wellFormed, "taken exactly when well formed",
                     wellFormed ? "taken" : "refused", beacon ? "taken" : "refused");
  if (!beacon) return 0;
  panel::fuzz::Check(beacon->name.find('\0') == std::string::npos && beacon->name.size() <= size - 21,
                     "the name within the datagram, without a zero byte", "at most " + std::to_string(size - 21),
                     std::to_string(beacon->name.size()));
  panel::fuzz::Check(!beacon->furtherPort || data[6] >= 2, "a further port only from minor version 2", "none",
                     std::to_string(beacon->furtherPort.value_or(0)));
  engine_sim::XPlaneFinder finder({0x7F000001, 49000});
  finder.Heard(*beacon, 0x0A000001, engine_sim::XPlaneFinder::Clock::time_point{});
  const auto change = finder.Next(engine_sim::XPlaneFinder::Clock::time_point{}, true);
  for (const std::string& line : {engine_sim::DescribeXPlane(*beacon, 0xFFFFFFFF),
                                  change ? change->description : std::string()}) {
    for (const char c : line) {
      panel::fuzz::Check(c >= 0x20 && c <= 0x7E, "the line shown is printable", "printable ASCII", line);
    }
  }
  return 0;
}
