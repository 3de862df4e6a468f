#include "engine_sim/options.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "data/sim_offsets.h"
#include "engine_sim/sources/flightgear/flightgear_source.h"

namespace engine_sim {

const char* const kUsage =
    "Usage: engine-sim [--speed F] [--fixed NAME=VALUE,...]\n"
    "                  [--source model|link|xplane[=HOST[:PORT]]]\n"
    "                  [--source flightgear[=[ADDRESS:]PORT] [--max-prop-rpm RPM]\n"
    "                  [--rated-torque FTLB]]\n"
    "                  [--records 32|both]\n"
    "                  [--tcp PORT [--separator C] [--delay-ms MS]\n"
    "                  [--split-ms MS] [--close-after N]]\n"
    "                  [--web PORT] [--listen ADDRESS]\n"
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
    "  --source link            on the simulator PC: take the values from the\n"
    "                           simulator through its interface module and serve\n"
    "                           them over --tcp or --web (no link of its own);\n"
    "                           every value is 0 while the simulator is not\n"
    "                           running\n"
    "  --records 32|both        read records the link server takes: both forms\n"
    "                           (default), or 32 for the 32-bit form only, as\n"
    "                           older interface modules: a block with a 64-bit\n"
    "                           read (id 4) is then refused as a whole\n"
    "  --source xplane[=HOST[:PORT]]\n"
    "                           take the values from X-Plane 11 or 12 over its\n"
    "                           UDP interface and serve them on the link of this\n"
    "                           computer and with --tcp. Without HOST: the X-Plane\n"
    "                           its beacon announces (UDP 239.255.1.1:49707, the\n"
    "                           master when several are; 127.0.0.1:49000 until one\n"
    "                           is heard); a typed HOST (port 49000 by default)\n"
    "                           turns the beacon off. In X-Plane 12 turn on\n"
    "                           Settings, Network, \"Accept incoming connections\".\n"
    "                           Subscriptions go out from UDP port 28770 (a port\n"
    "                           the system picks when that is taken), so a\n"
    "                           restarted engine-sim replaces those it left; let\n"
    "                           UDP through the firewalls when X-Plane runs on\n"
    "                           another PC. Every value is 0 while X-Plane sends\n"
    "                           nothing for 1 s; it is picked up again within 2 s\n"
    "                           of starting. \"exchanges: N\" then counts the\n"
    "                           datagrams taken from X-Plane\n"
    "  --source flightgear[=[ADDRESS:]PORT]\n"
    "                           take the values from FlightGear's generic-protocol\n"
    "                           output of a JSBSim turboprop (the protocol file\n"
    "                           engine-panel.xml, below, reads JSBSim's engine\n"
    "                           properties; a YASim aircraft has none of them),\n"
    "                           received on this UDP address and port (default\n"
    "                           127.0.0.1:5500; port 0: the system picks one);\n"
    "                           prints \"flightgear port: N\" and the aircraft's\n"
    "                           figures first; every value is 0 while no line\n"
    "                           has come for 1 s\n"
    "  --max-prop-rpm RPM       FlightGear: the propeller speed shown as 100 %\n"
    "                           (default 1200, our test aircraft's)\n"
    "  --rated-torque FTLB      FlightGear: the propeller torque in ft lb shown as\n"
    "                           100 % (default 12000)\n"
    "  --tcp PORT               also be the panel's data server on this TCP port\n"
    "                           (0: the system picks one); \"tcp port: N\" is then\n"
    "                           the first line of output after the source's own\n"
    "  --listen ADDRESS         the IPv4 address --tcp and --web listen on (default\n"
    "                           127.0.0.1; 0.0.0.0 for other PCs and tablets)\n"
    "  --separator C            decimal separator of the replies (default: the\n"
    "                           one of this computer's regional settings)\n"
    "  --delay-ms MS            for tests: wait MS before each reply\n"
    "  --split-ms MS            for tests: send each reply in two parts, MS apart\n"
    "  --close-after N          for tests: close each connection after N replies\n"
    "  --web PORT               also serve the panel as a web page for tablets and\n"
    "                           phones on this TCP port (0: the system picks one),\n"
    "                           with the values live over a WebSocket; prints\n"
    "                           \"web port: N\" after \"tcp port: N\" and the address\n"
    "                           to open in the tablet's browser\n"
    "  --help                   show this text\n"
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

namespace {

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

// A data-server option: stores its value in tcp; false with an error text
// for a bad value.
bool ParseTcpOption(const std::string& name, const std::string& value, TcpOptions& tcp, std::string& error) {
  if (name == "--separator") {
    if (value.size() != 1) {
      error = "--separator: \"" + value + "\" is not one character";
      return false;
    }
    tcp.separator = value[0];
    return true;
  }
  const auto number = ParseCount(value, name == "--close-after" ? UINT64_MAX : kMostMilliseconds);
  if (!number) {
    error = name + ": \"" + value + "\" is not a whole number in range";
    return false;
  }
  if (name == "--split-ms") tcp.splitMs = static_cast<int>(*number);
  if (name == "--delay-ms") tcp.delayMs = static_cast<int>(*number);
  if (name == "--close-after") tcp.closeAfter = *number;
  return true;
}

// --source NAME[=ARGUMENT], beside the model (the scenario, or --fixed).
struct SourceKind {
  const char* name;
  SourceParser parse;
};
constexpr SourceKind kSourceKinds[] = {
    {"link", ParseLinkSource},
    {"xplane", ParseXPlaneSource},
    {"flightgear", ParseFlightGearSource},
};

// The choice --source text names; nothing, with an error text, for a name
// no source has or an argument it does not take.
// The text after NAME= of --source text; nothing for a plain NAME.
std::optional<std::string> SourceArgument(const std::string& text) {
  const std::size_t equals = text.find('=');
  return equals == std::string::npos ? std::nullopt : std::optional(text.substr(equals + 1));
}

std::optional<SourceChoice> ParseSource(const std::string& text, std::string& name, std::string& error) {
  name = text.substr(0, text.find('='));
  const std::optional<std::string> argument = SourceArgument(text);
  if (name == "model" && !argument) return SourceChoice{};
  std::string known = "model";
  for (const SourceKind& kind : kSourceKinds) {
    if (name == kind.name) return kind.parse(argument, error);
    known += std::string(", ") + kind.name;
  }
  error = "--source: \"" + text + "\" is not one of " + known;
  return std::nullopt;
}

// A port number option's value; nothing, with an error text, for another.
std::optional<std::uint16_t> ParsePort(const std::string& name, const std::string& value, std::string& error) {
  const auto port = ParseCount(value, 65535);
  if (!port) error = name + ": \"" + value + "\" is not a port number (0 to 65535)";
  return port ? std::optional(static_cast<std::uint16_t>(*port)) : std::nullopt;
}

// The figures of the aircraft FlightGear flies.
bool IsAircraftOption(const std::string& arg) { return arg == "--max-prop-rpm" || arg == "--rated-torque"; }

bool IsTcpOption(const std::string& arg) {
  return arg == "--separator" || arg == "--split-ms" || arg == "--delay-ms" || arg == "--close-after";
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
  TcpOptions tcp;
  bool tcpGiven = false;
  std::optional<WebOptions> web;
  std::optional<std::string> listen;
  bool recordsGiven = false;
  std::string tcpOnly;  // a data-server option that was given
  std::string sourceText;      // the last --source
  AircraftLimits aircraft;
  std::string aircraftOption;  // an aircraft option that was given
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool takesValue = arg == "--speed" || arg == "--fixed" || arg == "--source" || arg == "--records" ||
                            arg == "--tcp" || arg == "--web" || arg == "--listen" || IsAircraftOption(arg) ||
                            IsTcpOption(arg);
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
    } else if (arg == "--source") {
      sourceText = args[++i];
      auto choice = ParseSource(sourceText, parsed.options.sourceName, parsed.error);
      if (!choice) return parsed;
      parsed.options.source = std::move(*choice);
    } else if (arg == "--records") {
      if (args[++i] != "32" && args[i] != "both") {
        parsed.error = "--records: \"" + args[i] + "\" is neither 32 nor both";
        return parsed;
      }
      parsed.options.readForms = args[i] == "32" ? panel::ReadForms::Only32 : panel::ReadForms::Both;
      recordsGiven = true;
    } else if (IsAircraftOption(arg)) {
      const auto limit = ParseAircraftLimit(arg, args[++i], parsed.error);
      if (!limit) return parsed;
      (arg == "--max-prop-rpm" ? aircraft.maxPropRpm : aircraft.ratedTorqueFtLb) = *limit;
      aircraftOption = arg;
    } else if (arg == "--tcp") {
      const auto port = ParsePort(arg, args[++i], parsed.error);
      if (!port) return parsed;
      tcp.port = *port;
      tcpGiven = true;
    } else if (arg == "--web") {
      const auto port = ParsePort(arg, args[++i], parsed.error);
      if (!port) return parsed;
      web = WebOptions{*port};
    } else if (arg == "--listen") {
      listen = args[++i];
    } else if (IsTcpOption(arg)) {
      if (!ParseTcpOption(arg, args[++i], tcp, parsed.error)) return parsed;
      tcpOnly = arg;
    } else {
      parsed.error = "unknown argument \"" + arg + "\"";
      return parsed;
    }
  }
  if (!tcpOnly.empty() && !tcpGiven) {
    parsed.error = tcpOnly + " needs --tcp";
    return parsed;
  }
  if (listen && !tcpGiven && !web) {
    parsed.error = "--listen needs --tcp or --web";
    return parsed;
  }
  Options& options = parsed.options;
  if (!options.source.servesLink && !tcpGiven && !web) {
    parsed.error = "--source " + options.sourceName + " needs --tcp or --web";
    return parsed;
  }
  if (!options.source.servesLink && recordsGiven) {
    parsed.error = "--source " + options.sourceName + " serves no link of its own: --records does not apply";
    return parsed;
  }
  if (options.sourceName != "model" && options.fixed) {
    parsed.error = "--source " + options.sourceName + " takes no --fixed values";
    return parsed;
  }
  if (!aircraftOption.empty() && options.sourceName != "flightgear") {
    parsed.error = aircraftOption + " needs --source flightgear";
    return parsed;
  }
  if (options.sourceName == "flightgear") {
    // The endpoint was checked with the --source option.
    std::optional<FlightGearOptions> flightgear = ParseFlightGearEndpoint(SourceArgument(sourceText), parsed.error);
    flightgear->limits = aircraft;
    options.source = FlightGearChoice(*flightgear);
  }
  if (options.sourceName == "model") {
    options.source.make = [speed = options.speed, fixed = options.fixed](std::string&) {
      return fixed ? MakeFixedSource(*fixed) : MakeScenarioSource(speed);
    };
  }
  if (listen) tcp.listen = *listen;
  if (tcpGiven) parsed.options.tcp = tcp;
  if (web && listen) web->listen = *listen;
  parsed.options.web = web;
  return parsed;
}

}  // namespace engine_sim
