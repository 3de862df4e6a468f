// engine-panel-find's command line: `engine-panel-find [--name NAME]`.
#pragma once

#include <string>
#include <vector>

namespace pi {

inline constexpr char kUsageLine[] = "Usage: engine-panel-find [--name NAME]";

struct FindOptions {
  bool help = false;
  std::string name;   // the PC's name wanted; empty: any
  std::string error;  // empty when the arguments were good
};

// The arguments after the program's name. An unknown argument, --name
// without a value or with a name no announcement can carry
// (1 to 63 printable ASCII characters without blanks) gives an error text.
FindOptions ParseFindOptions(const std::vector<std::string>& args);

// What --help prints: the usage line and what the program does.
std::string HelpText();

// The line on standard error when no receiver can be opened, for reason.
std::string CannotListenLine(const std::string& reason);

}  // namespace pi
