#include "tools/engine_sim/options.h"

#include <charconv>
#include <cmath>

#include "data/sim_offsets.h"

namespace engine_sim {

const char* const kUsage =
    "Usage: engine-sim [--speed F] [--fixed NAME=VALUE,...]\n"
    "\n"
    "Stands in for the flight simulator: serves the engine panel's simulator link\n"
    "on this computer with two turboprops running a repeatable scenario (engine\n"
    "starts, taxi, take-off, climb, cruise, descent, shutdown; about 3 minutes a\n"
    "round, then round again).\n"
    "\n"
    "  --speed F                run the scenario F times as fast (default 1)\n"
    "  --fixed NAME=VALUE,...   serve constant values instead; NAME is one of\n"
    "                           Torque1 Torque2 PropRPM1 PropRPM2 ITT1 ITT2\n"
    "                           NH1 NL1 NH2 NL2 (raw units: torque and propeller\n"
    "                           speed as fractions, 1 = 100 %; ITT raw, shown as\n"
    "                           0.357 x; NH and NL in percent); others are 0\n"
    "  --help                   show this text\n"
    "\n"
    "Prints \"exchanges: N\" once a second and at exit. Ends on Ctrl+C.\n";

namespace {

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

std::optional<panel::EngineReadings> ParseFixedValues(const std::string& text, std::string& error) {
  panel::EngineReadings readings;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    const std::string item = text.substr(start, comma - start);
    const std::size_t equals = item.find('=');
    if (equals == std::string::npos) {
      error = "--fixed: \"" + item + "\" is not NAME=VALUE";
      return std::nullopt;
    }
    const std::string name = item.substr(0, equals);
    const panel::EngineField* field = nullptr;
    for (const panel::EngineField& candidate : panel::kEngineFields) {
      if (name == candidate.name) field = &candidate;
    }
    if (field == nullptr) {
      error = "--fixed: unknown name \"" + name + "\"";
      return std::nullopt;
    }
    const auto value = ParseNumber(item.substr(equals + 1));
    if (!value) {
      error = "--fixed: \"" + item.substr(equals + 1) + "\" is not a number";
      return std::nullopt;
    }
    readings.*(field->field) = *value;
    start = comma + 1;
  }
  return readings;
}

ParsedOptions ParseOptions(const std::vector<std::string>& args) {
  ParsedOptions parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--speed" || arg == "--fixed";
    if (takesValue && i + 1 == args.size()) {
      parsed.error = arg + " needs a value";
      return parsed;
    }
    if (arg == "--help") {
      parsed.options.help = true;
    } else if (arg == "--speed") {
      const auto speed = ParseNumber(args[++i]);
      if (!speed || *speed <= 0) {
        parsed.error = "--speed: \"" + args[i] + "\" is not a number above 0";
        return parsed;
      }
      parsed.options.speed = *speed;
    } else if (arg == "--fixed") {
      parsed.options.fixed = ParseFixedValues(args[++i], parsed.error);
      if (!parsed.options.fixed) return parsed;
    } else {
      parsed.error = "unknown argument \"" + arg + "\"";
      return parsed;
    }
  }
  return parsed;
}

}  // namespace engine_sim
