#include "engine_sim/sources/flightgear/flightgear_line.h"

#include <charconv>
#include <cmath>

namespace engine_sim {

namespace {

constexpr double kRankineOffset = 459.67;

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::optional<double> FiniteNumber(std::string_view text) {
  text = TrimBlanks(text);
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::general);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

double FiniteOrZero(double value) { return std::isfinite(value) ? value : 0; }

}  // namespace

std::optional<FlightGearLine> ParseFlightGearLine(std::string_view line) {
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  std::array<double, 2 * kFlightGearFieldsPerEngine> numbers{};
  std::optional<std::string_view> aircraft;
  std::size_t count = 0;
  for (;;) {
    const std::size_t comma = line.find(',');
    if (aircraft) return std::nullopt;
    if (count == numbers.size()) {
      aircraft = TrimBlanks(line.substr(0, comma));
    } else {
      const auto number = FiniteNumber(line.substr(0, comma));
      if (!number) return std::nullopt;
      numbers[count++] = *number;
    }
    if (comma == std::string_view::npos) break;
    line.remove_prefix(comma + 1);
  }
  if (count != numbers.size()) return std::nullopt;
  FlightGearLine parsed;
  for (std::size_t e = 0; e < parsed.engines.size(); ++e) {
    const double* n = &numbers[e * kFlightGearFieldsPerEngine];
    parsed.engines[e] = FlightGearEngine{n[0], n[1], n[2], n[3]};
  }
  parsed.aircraft = aircraft.value_or(std::string_view());
  return parsed;
}

std::optional<FlightGearLine> LastFlightGearLine(std::string_view datagram) {
  std::optional<FlightGearLine> last;
  while (!datagram.empty()) {
    const std::size_t end = datagram.find('\n');
    const std::string_view line = datagram.substr(0, end);
    if (const auto parsed = ParseFlightGearLine(line)) last = parsed;
    if (end == std::string_view::npos) break;
    datagram.remove_prefix(end + 1);
  }
  return last;
}

panel::EngineReadings FlightGearReadings(const FlightGearLine& line, const AircraftLimits& limits) {
  struct Engine {
    double torque, propRpm, itt, nh, nl;
  };
  Engine engines[2];
  for (std::size_t e = 0; e < line.engines.size(); ++e) {
    const FlightGearEngine& engine = line.engines[e];
    const double propRpm = FiniteOrZero(engine.propRpm / limits.maxPropRpm);
    engines[e] = Engine{FiniteOrZero(std::fabs(engine.torqueFtLb) / limits.ratedTorqueFtLb), propRpm,
                        FiniteOrZero(engine.ittDegF + kRankineOffset), engine.n1, FiniteOrZero(100 * propRpm)};
  }
  panel::EngineReadings readings;
  readings.Torque1 = engines[0].torque;
  readings.Torque2 = engines[1].torque;
  readings.PropRPM1 = engines[0].propRpm;
  readings.PropRPM2 = engines[1].propRpm;
  readings.ITT1 = engines[0].itt;
  readings.ITT2 = engines[1].itt;
  readings.NH1 = engines[0].nh;
  readings.NL1 = engines[0].nl;
  readings.NH2 = engines[1].nh;
  readings.NL2 = engines[1].nl;
  return readings;
}

}  // namespace engine_sim
