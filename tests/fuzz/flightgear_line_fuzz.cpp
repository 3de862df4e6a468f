// A datagram from FlightGear's engine-panel protocol: any bytes, taken by
// engine-sim --source flightgear. Input: the datagram.
// Properties: the feed takes the datagram exactly when one of its lines
// parses, and then serves that line's readings until a second has passed; a
// line taken holds eight finite numbers that the C library reads the same;
// every reading served is finite, torque is never negative, and NL is 100
// times the propeller reading.
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "engine_sim/sources/flightgear/flightgear_feed.h"
#include "engine_sim/sources/flightgear/flightgear_line.h"

namespace {

using engine_sim::FlightGearLine;

// The line's eight numbers as the C library reads them (strtod in the C
// locale), for a line the parser took.
void CheckNumbersReadBack(std::string_view line, const FlightGearLine& parsed) {
  std::string text(line);
  if (!text.empty() && text.back() == '\r') text.pop_back();
  const auto& e = parsed.engines;
  const double expected[8] = {e[0].n1, e[0].ittDegF, e[0].propRpm, e[0].torqueFtLb,
                              e[1].n1, e[1].ittDegF, e[1].propRpm, e[1].torqueFtLb};
  const char* at = text.c_str();
  for (int i = 0; i < 8; ++i) {
    char* end = nullptr;
    const double value = std::strtod(at, &end);
    panel::fuzz::Check(end != at && value == expected[i], "a number taken reads the same with strtod",
                       std::to_string(expected[i]), std::to_string(value));
    while (*end == ' ' || *end == '\t') ++end;
    const bool last = i == 7 && (*end == '\0' || (*end == ',' && std::string_view(end + 1).find(',') ==
                                                                       std::string_view::npos));
    panel::fuzz::Check(last || (i < 7 && *end == ','), "eight numbers separated by commas, then at most a name",
                       "separator", std::string(1, *end));
    at = end + 1;
  }
}

void CheckReadings(const panel::EngineReadings& r) {
  const double all[10] = {r.Torque1, r.Torque2, r.PropRPM1, r.PropRPM2, r.ITT1, r.ITT2, r.NH1, r.NL1, r.NH2, r.NL2};
  for (double value : all) panel::fuzz::Check(std::isfinite(value), "every reading is finite", "finite", std::to_string(value));
  panel::fuzz::Check(r.Torque1 >= 0 && r.Torque2 >= 0, "torque is never negative", ">= 0",
                     std::to_string(r.Torque1) + " " + std::to_string(r.Torque2));
  panel::fuzz::Check(r.NL1 == 100 * r.PropRPM1 || (r.NL1 == 0 && !std::isfinite(100 * r.PropRPM1)),
                     "NL is 100 x the propeller reading", std::to_string(100 * r.PropRPM1), std::to_string(r.NL1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::setlocale(LC_NUMERIC, "C");
  const std::string_view datagram = panel::fuzz::AsText(data, size);

  std::optional<FlightGearLine> last;
  std::string_view rest = datagram;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    if (const auto parsed = engine_sim::ParseFlightGearLine(line)) {
      CheckNumbersReadBack(line, *parsed);
      last = parsed;
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }

  using Clock = engine_sim::FlightGearFeed::Clock;
  const Clock::time_point t0{};
  engine_sim::FlightGearFeed feed(engine_sim::AircraftLimits{});
  const bool taken = feed.Take(datagram, t0);
  panel::fuzz::Check(taken == last.has_value(), "taken exactly when a line parses", last ? "taken" : "not taken",
                     taken ? "taken" : "not taken");
  const panel::EngineReadings now = feed.Readings(t0 + std::chrono::milliseconds(999));
  const panel::EngineReadings later = feed.Readings(t0 + engine_sim::kFlightGearSilence);
  CheckReadings(now);
  panel::fuzz::Check(later.NH1 == 0 && later.ITT1 == 0 && later.Torque2 == 0, "zeros once lines stop", "0",
                     std::to_string(later.NH1));
  if (last) {
    const panel::EngineReadings expected = engine_sim::FlightGearReadings(*last, engine_sim::AircraftLimits{});
    panel::fuzz::Check(now.NH1 == expected.NH1 && now.ITT2 == expected.ITT2 && now.Torque1 == expected.Torque1,
                       "the last line's readings are served", std::to_string(expected.NH1), std::to_string(now.NH1));
  }
  return 0;
}
