#include "pi/find/options.h"

#include <algorithm>

#include "data/announcement.h"

namespace pi {

namespace {

// What an announcement can carry as the PC's name.
bool Announceable(const std::string& name) {
  return !name.empty() && name.size() <= panel::kMostNameBytes &&
         std::all_of(name.begin(), name.end(), [](char c) { return c >= 0x21 && c <= 0x7E; });
}

}  // namespace

FindOptions ParseFindOptions(const std::vector<std::string>& args) {
  FindOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--help") {
      options.help = true;
    } else if (arg == "--name") {
      if (i + 1 == args.size()) return {false, "", "--name needs a value"};
      options.name = args[++i];
      if (!Announceable(options.name)) {
        return {false, "", "--name: \"" + options.name + "\" is not 1 to 63 printable characters without blanks"};
      }
    } else {
      return {false, "", "unknown argument \"" + arg + "\""};
    }
  }
  return options;
}

std::string HelpText() {
  return std::string(kUsageLine) +
         "\n\nListens for engine-sim's announcements on every network interface (UDP port 28777) and writes\n"
         "one line, ADDRESS WEBPORT, each time the engine-sim to follow changes: the first one heard that\n"
         "serves its web page (with --name, the first of the PC of that name, letter case aside); another\n"
         "once the one followed has been silent for 5.5 s. An address is followed only once engine-sim's\n"
         "page answered there.\n";
}

std::string CannotListenLine(const std::string& reason) {
  return "engine-panel-find: cannot listen for announcements: " + reason + "; trying again every 2 s";
}

}  // namespace pi
