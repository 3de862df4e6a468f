// xplane-stand-in [--port N] [--same-port] [--beacon-to IP:PORT [--role N]]
//                 [NAME=VALUE...]
// The tests' X-Plane stand-in as a program, for the end-to-end drivers:
// receives on --port (0 or none: the system picks) and answers from a send
// port of its own as X-Plane does (--same-port: from the port it receives
// on); with --beacon-to it announces itself there with X-Plane's beacon in
// --role (default 1, master). Prints "udp port: N" once it answers, then
// serves until it is killed; a dataref not named is 0. Each line NAME=VALUE
// on standard input changes a value while it serves (another aircraft
// loaded, an engine's ITT rising).
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/xplane_beacon_stand_in.h"
#include "tests/support/xplane_stand_in.h"

int main(int argc, char** argv) {
  std::map<std::string, float> values;
  panel::test::XPlaneStandIn::Options options;
  options.answerFromSendPort = true;
  std::optional<lan::UdpAddress> beaconTo;
  panel::test::AnnouncedXPlane announced;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.rfind('=');
    const bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      options.port = static_cast<std::uint16_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (arg == "--same-port") {
      options.answerFromSendPort = false;
    } else if (arg == "--beacon-to" && hasValue) {
      const std::string to = argv[++i];
      const std::size_t colon = to.rfind(':');
      const auto ip = lan::ResolveIPv4(to.substr(0, colon));
      if (colon == std::string::npos || !ip) {
        std::fprintf(stderr, "--beacon-to: \"%s\" is not IP:PORT\n", to.c_str());
        return 2;
      }
      beaconTo = lan::UdpAddress{*ip, static_cast<std::uint16_t>(std::strtoul(to.c_str() + colon + 1, nullptr, 10))};
    } else if (arg == "--role" && hasValue) {
      announced.role = static_cast<std::uint32_t>(std::strtoul(argv[++i], nullptr, 10));
    } else if (equals != std::string::npos && equals > 0) {
      values[arg.substr(0, equals)] = std::strtof(arg.c_str() + equals + 1, nullptr);
    } else {
      std::fprintf(stderr, "usage: xplane-stand-in [--port N] [--same-port] [--beacon-to IP:PORT [--role N]] "
                           "[NAME=VALUE...]\n");
      return 2;
    }
  }
  try {
    panel::test::XPlaneStandIn standIn(values, options);
    std::optional<panel::test::BeaconStandIn> beacon;
    if (beaconTo) {
      announced.port = standIn.Port();
      beacon.emplace(*beaconTo);
      beacon->Announce({announced});
    }
    std::printf("udp port: %u\n", static_cast<unsigned>(standIn.Port()));
    std::fflush(stdout);
    for (std::string line; std::getline(std::cin, line);) {
      const std::size_t equals = line.rfind('=');
      if (equals != std::string::npos && equals > 0) {
        standIn.Set(line.substr(0, equals), std::strtof(line.c_str() + equals + 1, nullptr));
      }
    }
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
