// engine-sim's command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "data/link_block.h"
#include "engine_sim/serve/tcp_server.h"
#include "engine_sim/serve/web_server.h"
#include "engine_sim/sources/source.h"
#include "runtime/engine_readings.h"

namespace engine_sim {

struct Options {
  bool help = false;
  double speed = 1.0;                            // scenario seconds per real second, > 0
  std::optional<panel::EngineReadings> fixed;    // constant values instead of the scenario
  std::string title = kStandInTitle;             // the aircraft the scenario or --fixed fly
  std::string sourceName = "model";              // as --source named it
  SourceChoice source;                           // what main makes: for model the scenario or --fixed
  panel::ReadForms readForms = panel::ReadForms::Both;  // read records the link server takes
  std::optional<TcpOptions> tcp;                 // serve network mode too
  std::optional<WebOptions> web;                 // serve the page for tablets too
  bool announce = true;                          // on the LAN, while serving beyond loopback
  std::string name;                              // the name announced; empty: this computer's
};

struct ParsedOptions {
  Options options;
  std::string error;  // empty when the arguments were good
};

// Parses the arguments after the program name. An unknown option, a missing
// or bad value, a name --fixed does not know, a data-server option without
// --tcp, --listen, --no-announce or --name without --tcp or --web, a
// --name that is empty or not printable ASCII, a source that serves no link
// without --tcp or --web, --fixed with another
// source than the model, or --records with a source that serves no link
// gives an error text.
ParsedOptions ParseOptions(const std::vector<std::string>& args);

// Parses "NAME=VALUE,..." (NAME: an engine reading's field name, VALUE a
// decimal number with a full stop); fields not named are 0. Nothing on error,
// with its text in error.
std::optional<panel::EngineReadings> ParseFixedValues(const std::string& text, std::string& error);

// The --help text, its options' lines from the same table as ParseOptions.
std::string UsageText();

}  // namespace engine_sim
