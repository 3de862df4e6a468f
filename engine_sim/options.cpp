#include "engine_sim/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "data/announcement.h"
#include "data/sim_offsets.h"
#include "engine_sim/sources/flightgear/flightgear_source.h"

namespace engine_sim {

namespace {

// --help: this, each option's lines from the table below, then kUsageTail.
const char* const kUsageHead =
    "Usage: engine-sim [--speed F] [--fixed NAME=VALUE,...] [--title TEXT]\n"
    "                  [--source model|link|xplane[=HOST[:PORT]]]\n"
    "                  [--source flightgear[=[ADDRESS:]PORT] [--max-prop-rpm RPM]\n"
    "                  [--rated-torque FTLB]]\n"
    "                  [--records 32|both]\n"
    "                  [--tcp PORT [--separator C] [--delay-ms MS]\n"
    "                  [--split-ms MS] [--close-after N]]\n"
    "                  [--web PORT] [--listen ADDRESS]\n"
    "                  [--no-announce] [--name NAME]\n"
    "\n"
    "Stands in for the flight simulator: serves the engine panel's simulator link\n"
    "on this computer with two turboprops running a repeatable scenario (engine\n"
    "starts, taxi, take-off, climb, cruise, descent, shutdown; about 3 minutes a\n"
    "round, then round again).\n"
    "\n";
const char* const kUsageTail =
    "\n"
    "Prints \"exchanges: N\" once a second and at exit (with --source xplane or\n"
    "flightgear the datagrams received), and with --tcp \"requests: N\" too (with --source\n"
    "link only the requests). Ends on Ctrl+C.\n"
    "\n"
    "Data server on the simulator PC, for a panel on another PC:\n"
    "  engine-sim --source link --tcp 8000 --listen 0.0.0.0\n"
    "  engine-sim --source xplane --tcp 8000 --listen 0.0.0.0\n"
    "The panel on a tablet or phone on the LAN:\n"
    "  engine-sim --web 8080 --listen 0.0.0.0\n";

// Where an option's help starts on its line of --help.
constexpr std::size_t kHelpColumn = 27;

std::optional<double> ParseNumber(const std::string& text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<std::uint64_t> ParseCount(const std::string& text, std::uint64_t most) {
  std::uint64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc{} || stop != end || value > most) return std::nullopt;
  return value;
}

constexpr std::uint64_t kMostMilliseconds = 3'600'000;

// What an option needs beside it on the command line, checked once all are
// read, and how its error names that.
enum class Needs { Nothing, Tcp, TcpOrWeb, FlightGear };
constexpr const char* kNeeded[] = {"", "--tcp", "--tcp or --web", "--source flightgear"};

// What the command line gave, filled in option by option; the checks
// between options and the Options main gets are made from it at the end.
struct Given {
  Options options;
  TcpOptions tcp;  // the data-server options, --tcp or not
  bool tcpGiven = false;
  std::optional<std::uint16_t> webPort;
  std::optional<std::string> listen;
  bool recordsGiven = false;
  FlightGearOptions flightgear;  // where the last --source flightgear receives
  AircraftLimits aircraft;       // FlightGear's --max-prop-rpm and --rated-torque
  std::array<std::string, std::size(kNeeded)> needing;  // by Needs: the last option given that needs it
};

// An option's parser: stores its value in given; false, with an error text,
// for a bad value. name is the option's, for the error.
using OptionParser = bool (*)(const std::string& name, const std::string& value, Given& given, std::string& error);

// A port number option's value; nothing, with an error text, for another.
std::optional<std::uint16_t> ParsePort(const std::string& name, const std::string& value, std::string& error) {
  const auto port = ParseCount(value, 65535);
  if (!port) error = name + ": \"" + value + "\" is not a port number (0 to 65535)";
  return port ? std::optional(static_cast<std::uint16_t>(*port)) : std::nullopt;
}

// A data-server option's whole number, at most most; nothing, with an error
// text, for another.
std::optional<std::uint64_t> ParseWhole(const std::string& name, const std::string& value, std::uint64_t most,
                                        std::string& error) {
  const auto number = ParseCount(value, most);
  if (!number) error = name + ": \"" + value + "\" is not a whole number in range";
  return number;
}

// Keeps a source's choice, when its parser made one.
bool Chosen(std::optional<SourceChoice> choice, Given& given) {
  if (!choice) return false;
  given.options.source = std::move(*choice);
  return true;
}

// --source NAME[=ARGUMENT] for each NAME beside the model (the scenario, or
// --fixed): stores what the argument chose in given, or false with an error
// text. The model's choice and FlightGear's are made at the end, when
// --speed, --fixed and the aircraft's figures are known.
struct SourceKind {
  const char* name;
  bool (*parse)(const std::optional<std::string>& argument, Given& given, std::string& error);
};
constexpr SourceKind kSourceKinds[] = {
    {"link",
     [](const std::optional<std::string>& argument, Given& given, std::string& error) {
       return Chosen(ParseLinkSource(argument, error), given);
     }},
    {"xplane",
     [](const std::optional<std::string>& argument, Given& given, std::string& error) {
       return Chosen(ParseXPlaneSource(argument, error), given);
     }},
    {"flightgear",
     [](const std::optional<std::string>& argument, Given& given, std::string& error) {
       const std::optional<FlightGearOptions> endpoint = ParseFlightGearEndpoint(argument, error);
       if (endpoint) given.flightgear = *endpoint;
       return endpoint.has_value();
     }},
};

// --source's parser: the model, or the kind NAME names parses the argument.
bool ParseSourceOption(const std::string&, const std::string& text, Given& given, std::string& error) {
  const std::size_t equals = text.find('=');
  const std::optional<std::string> argument =
      equals == std::string::npos ? std::nullopt : std::optional(text.substr(equals + 1));
  given.options.sourceName = text.substr(0, equals);
  given.options.source = SourceChoice{};
  if (given.options.sourceName == "model" && !argument) return true;
  std::string known = "model";
  for (const SourceKind& kind : kSourceKinds) {
    if (given.options.sourceName == kind.name) return kind.parse(argument, given, error);
    known += std::string(", ") + kind.name;
  }
  error = "--source: \"" + text + "\" is not one of " + known;
  return false;
}

bool ParseSpeed(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto speed = ParseNumber(value);
  if (!speed || *speed <= 0) {
    error = name + ": \"" + value + "\" is not a number above 0";
    return false;
  }
  given.options.speed = *speed;
  return true;
}

bool ParseFixed(const std::string&, const std::string& value, Given& given, std::string& error) {
  given.options.fixed = ParseFixedValues(value, error);
  return given.options.fixed.has_value();
}

bool ParseRecords(const std::string& name, const std::string& value, Given& given, std::string& error) {
  if (value != "32" && value != "both") {
    error = name + ": \"" + value + "\" is neither 32 nor both";
    return false;
  }
  given.options.readForms = value == "32" ? panel::ReadForms::Only32 : panel::ReadForms::Both;
  given.recordsGiven = true;
  return true;
}

bool ParseMaxPropRpm(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto limit = ParseAircraftLimit(name, value, error);
  if (limit) given.aircraft.maxPropRpm = *limit;
  return limit.has_value();
}

bool ParseRatedTorque(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto limit = ParseAircraftLimit(name, value, error);
  if (limit) given.aircraft.ratedTorqueFtLb = *limit;
  return limit.has_value();
}

bool ParseTcp(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto port = ParsePort(name, value, error);
  if (!port) return false;
  given.tcp.port = *port;
  given.tcpGiven = true;
  return true;
}

bool ParseListen(const std::string&, const std::string& value, Given& given, std::string&) {
  given.listen = value;
  return true;
}

bool ParseSeparator(const std::string& name, const std::string& value, Given& given, std::string& error) {
  if (value.size() != 1) {
    error = name + ": \"" + value + "\" is not one character";
    return false;
  }
  given.tcp.separator = value[0];
  return true;
}

bool ParseDelayMs(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto ms = ParseWhole(name, value, kMostMilliseconds, error);
  if (ms) given.tcp.delayMs = static_cast<int>(*ms);
  return ms.has_value();
}

bool ParseSplitMs(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto ms = ParseWhole(name, value, kMostMilliseconds, error);
  if (ms) given.tcp.splitMs = static_cast<int>(*ms);
  return ms.has_value();
}

bool ParseCloseAfter(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto replies = ParseWhole(name, value, UINT64_MAX, error);
  if (replies) given.tcp.closeAfter = *replies;
  return replies.has_value();
}

bool ParseWeb(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const auto port = ParsePort(name, value, error);
  if (port) given.webPort = *port;
  return port.has_value();
}

bool ParseNoAnnounce(const std::string&, const std::string&, Given& given, std::string&) {
  given.options.announce = false;
  return true;
}

// The name goes into the announcement as it is: printable ASCII only.
bool ParseName(const std::string& name, const std::string& value, Given& given, std::string& error) {
  const bool printable = !value.empty() && value.size() <= panel::kMostNameBytes &&
                         std::all_of(value.begin(), value.end(), [](char c) { return c > ' ' && c < 127; });
  if (!printable) {
    error = name + ": \"" + value + "\" is not 1 to " + std::to_string(panel::kMostNameBytes) +
            " printable characters without blanks";
    return false;
  }
  given.options.name = value;
  return true;
}

// The title travels in 256 bytes with a terminating zero.
bool ParseTitle(const std::string& name, const std::string& value, Given& given, std::string& error) {
  if (value.empty() || value.size() > 255 || value.find('\0') != std::string::npos) {
    error = name + ": the title must be 1 to 255 characters";
    return false;
  }
  given.options.title = value;
  return true;
}

bool ParseHelp(const std::string&, const std::string&, Given& given, std::string&) {
  given.options.help = true;
  return true;
}

// One option of the command line. --source has a row for each source --help
// describes; the first parses them all.
struct OptionSpec {
  const char* name;
  const char* value;  // the value's form in --help; nullptr for an option that takes none
  OptionParser parse;
  const char* help;   // its lines in --help, after the option, each ending in "\n"
  Needs needs = Needs::Nothing;
};

// The options, in the order --help shows them.
constexpr OptionSpec kOptions[] = {
    {"--speed", "F", ParseSpeed,
     "run the scenario F times as fast (default 1)\n"},
    {"--fixed", "NAME=VALUE,...", ParseFixed,
     "serve constant values instead; NAME is one of\n"
     "Torque1 Torque2 PropRPM1 PropRPM2 ITT1 ITT2\n"
     "NH1 NL1 NH2 NL2 (raw units: torque and propeller\n"
     "speed as fractions, 1 = 100 %; ITT raw, shown as\n"
     "0.357 x; NH and NL in percent); others are 0\n"},
    {"--title", "TEXT", ParseTitle,
     "the aircraft's title the scenario and --fixed\n"
     "serve on the link (default \"engine-sim stand-in\n"
     "twin turboprop\"), matched by the panel's profiles\n"},
    {"--source", "link", ParseSourceOption,
     "on the simulator PC: take the values from the\n"
     "simulator through its interface module and serve\n"
     "them over --tcp or --web (no link of its own);\n"
     "every value is 0 while the simulator is not\n"
     "running\n"},
    {"--records", "32|both", ParseRecords,
     "read records the link server takes: both forms\n"
     "(default), or 32 for the 32-bit form only, as\n"
     "older interface modules: a block with a 64-bit\n"
     "read (id 4) is then refused as a whole\n"},
    {"--source", "xplane[=HOST[:PORT]]", ParseSourceOption,
     "take the values from X-Plane 11 or 12 over its\n"
     "UDP interface and serve them on the link of this\n"
     "computer and with --tcp. Without HOST: the X-Plane\n"
     "its beacon announces (UDP 239.255.1.1:49707, the\n"
     "master when several are; 127.0.0.1:49000 until one\n"
     "is heard); a typed HOST (port 49000 by default)\n"
     "turns the beacon off. In X-Plane 12 turn on\n"
     "Settings, Network, \"Accept incoming connections\".\n"
     "Subscriptions go out from UDP port 28770 (a port\n"
     "the system picks when that is taken), so a\n"
     "restarted engine-sim replaces those it left; let\n"
     "UDP through the firewalls when X-Plane runs on\n"
     "another PC. Every value is 0 while X-Plane sends\n"
     "nothing for 1 s; it is picked up again within 2 s\n"
     "of starting. \"exchanges: N\" then counts the\n"
     "datagrams taken from X-Plane\n"},
    {"--source", "flightgear[=[ADDRESS:]PORT]", ParseSourceOption,
     "take the values from FlightGear's generic-protocol\n"
     "output of a JSBSim turboprop (the protocol file\n"
     "engine-panel.xml, below, reads JSBSim's engine\n"
     "properties; a YASim aircraft has none of them),\n"
     "received on this UDP address and port (default\n"
     "127.0.0.1:5500; port 0: the system picks one);\n"
     "prints \"flightgear port: N\" and the aircraft's\n"
     "figures first; every value is 0 while no line\n"
     "has come for 1 s\n"},
    {"--max-prop-rpm", "RPM", ParseMaxPropRpm,
     "FlightGear: the propeller speed shown as 100 %\n"
     "(default 1200, our test aircraft's)\n",
     Needs::FlightGear},
    {"--rated-torque", "FTLB", ParseRatedTorque,
     "FlightGear: the propeller torque in ft lb shown as\n"
     "100 % (default 12000)\n",
     Needs::FlightGear},
    {"--tcp", "PORT", ParseTcp,
     "also be the panel's data server on this TCP port\n"
     "(0: the system picks one); \"tcp port: N\" is then\n"
     "the first line of output after the source's own\n"},
    {"--listen", "ADDRESS", ParseListen,
     "the IPv4 address --tcp and --web listen on (default\n"
     "127.0.0.1; 0.0.0.0 for other PCs and tablets)\n",
     Needs::TcpOrWeb},
    {"--separator", "C", ParseSeparator,
     "decimal separator of the replies (default: the\n"
     "one of this computer's regional settings)\n",
     Needs::Tcp},
    {"--delay-ms", "MS", ParseDelayMs,
     "for tests: wait MS before each reply\n",
     Needs::Tcp},
    {"--split-ms", "MS", ParseSplitMs,
     "for tests: send each reply in two parts, MS apart\n",
     Needs::Tcp},
    {"--close-after", "N", ParseCloseAfter,
     "for tests: close each connection after N replies\n",
     Needs::Tcp},
    {"--web", "PORT", ParseWeb,
     "also serve the panel as a web page for tablets and\n"
     "phones on this TCP port (0: the system picks one),\n"
     "with the values live over a WebSocket; prints\n"
     "\"web port: N\" after \"tcp port: N\" and the address\n"
     "to open in the tablet's browser\n"},
    {"--no-announce", nullptr, ParseNoAnnounce,
     "announce nothing on the LAN. Without it, while\n"
     "--tcp or --web listen beyond loopback, engine-sim\n"
     "sends its ports and name once a second by UDP\n"
     "multicast to 239.255.77.28:28777 on every network\n"
     "interface that is up (TTL 1; with an address of\n"
     "this PC's to --listen, on that one's interface),\n"
     "so that panels find it\n",
     Needs::TcpOrWeb},
    {"--name", "NAME", ParseName,
     "the name it announces (default: this computer's\n"
     "name), so that a panel can pick one of several\n",
     Needs::TcpOrWeb},
    {"--help", nullptr, ParseHelp,
     "show this text\n"},
};

const OptionSpec* FindOption(const std::string& name) {
  for (const OptionSpec& option : kOptions) {
    if (name == option.name) return &option;
  }
  return nullptr;
}

bool Met(Needs needs, const Given& given) {
  switch (needs) {
    case Needs::Nothing:
      return true;
    case Needs::Tcp:
      return given.tcpGiven;
    case Needs::TcpOrWeb:
      return given.tcpGiven || given.webPort;
    case Needs::FlightGear:
      return given.options.sourceName == "flightgear";
  }
  return true;
}

// The error of the last option given that needs what is not there; empty
// when there is none.
std::string Unmet(Needs needs, const Given& given) {
  const std::string& option = given.needing[static_cast<std::size_t>(needs)];
  return option.empty() || Met(needs, given) ? "" : option + " needs " + kNeeded[static_cast<std::size_t>(needs)];
}

// The checks between options, in the order their errors are told; empty
// when all hold.
std::string CheckTogether(const Given& given) {
  const Options& options = given.options;
  for (const Needs needs : {Needs::Tcp, Needs::TcpOrWeb}) {
    if (std::string error = Unmet(needs, given); !error.empty()) return error;
  }
  if (!options.source.servesLink && !Met(Needs::TcpOrWeb, given)) {
    return "--source " + options.sourceName + " needs --tcp or --web";
  }
  if (!options.source.servesLink && given.recordsGiven) {
    return "--source " + options.sourceName + " serves no link of its own: --records does not apply";
  }
  if (options.sourceName != "model" && options.fixed) {
    return "--source " + options.sourceName + " takes no --fixed values";
  }
  return Unmet(Needs::FlightGear, given);
}

// The Options main gets, once every check holds.
Options Finished(Given given) {
  Options& options = given.options;
  if (options.sourceName == "model") {
    options.source.make = [speed = options.speed, fixed = options.fixed, title = options.title](std::string&) {
      return fixed ? MakeFixedSource(*fixed, title) : MakeScenarioSource(speed, title);
    };
  }
  if (options.sourceName == "flightgear") {
    given.flightgear.limits = given.aircraft;
    options.source = FlightGearChoice(given.flightgear);
  }
  if (given.listen) given.tcp.listen = *given.listen;
  if (given.tcpGiven) options.tcp = given.tcp;
  if (given.webPort) options.web = WebOptions{*given.webPort, given.listen.value_or(WebOptions{}.listen)};
  return std::move(options);
}

}  // namespace

std::string UsageText() {
  std::string text = kUsageHead;
  for (const OptionSpec& option : kOptions) {
    std::string head = std::string("  ") + option.name + (option.value ? std::string(" ") + option.value : "");
    // A head too long for its column has its help on the lines below.
    head += head.size() < kHelpColumn ? std::string(kHelpColumn - head.size(), ' ')
                                      : "\n" + std::string(kHelpColumn, ' ');
    text += head;
    std::string_view help = option.help;
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t line = help.find('\n') + 1;
      if (!first) text += std::string(kHelpColumn, ' ');
      text += help.substr(0, line);
      help.remove_prefix(line);
    }
  }
  return text + kUsageTail;
}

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
  Given given;
  std::string error;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const OptionSpec* option = FindOption(args[i]);
    if (option == nullptr) {
      return {std::move(given.options), "unknown argument \"" + args[i] + "\""};
    }
    if (option->value != nullptr && i + 1 == args.size()) {
      return {std::move(given.options), args[i] + " needs a value"};
    }
    const std::string value = option->value != nullptr ? args[++i] : std::string();
    if (!option->parse(option->name, value, given, error)) {
      return {std::move(given.options), error};
    }
    if (option->needs != Needs::Nothing) given.needing[static_cast<std::size_t>(option->needs)] = option->name;
  }
  error = CheckTogether(given);
  if (!error.empty()) return {std::move(given.options), error};
  return {Finished(std::move(given)), ""};
}

}  // namespace engine_sim
