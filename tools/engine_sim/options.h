// engine-sim's command line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/engine_readings.h"

namespace engine_sim {

struct Options {
  bool help = false;
  double speed = 1.0;                            // scenario seconds per real second, > 0
  std::optional<panel::EngineReadings> fixed;    // constant values instead of the scenario
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the arguments were good
};

// Parses the arguments after the program name. An unknown option, a missing
// or bad value, or a name --fixed does not know gives an error text.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Parses "NAME=VALUE,..." (NAME: an engine reading's field name, VALUE a
// decimal number with a full stop); fields not named are 0. Nothing on error,
// with its text in error.
std::optional<panel::EngineReadings> ParseFixedValues(const std::string& text, std::string& error);

// The --help text.
extern const char* const kUsage;

}  // namespace engine_sim
