// engine-sim: the simulator stand-in. Serves the engine panel's simulator
// link on this computer from the engine model or from fixed values, and with
// --tcp the panel's network mode as its data server; with --source link it
// is the data server of the real simulator on this PC.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "data/decimal_separator.h"
#include "net/NxTcpIpcUdp_0.h"
#include "tools/engine_sim/flightgear_source.h"
#include "tools/engine_sim/link_server.h"
#include "tools/engine_sim/linked_values.h"
#include "tools/engine_sim/stop_wait.h"
#include "tools/engine_sim/tcp_server.h"
#include "tools/engine_sim/options.h"
#include "tools/engine_sim/sim_values.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const engine_sim::ParsedOptions parsed = engine_sim::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "engine-sim: %s\nTry 'engine-sim --help'.\n", parsed.error.c_str());
    return 2;
  }
  const engine_sim::Options& options = parsed.options;
  if (options.help) {
    std::fputs(engine_sim::kUsage, stdout);
    std::printf("\nFlightGear's protocol file (copy it into FlightGear's Protocol folder):\n  %s\n",
                engine_sim::ProtocolFileBesideProgram().c_str());
    return 0;
  }
  engine_sim::SimValues values =
      options.fixed ? engine_sim::SimValues(*options.fixed) : engine_sim::SimValues(options.speed);
  engine_sim::ModelValues modelValues(values);
  engine_sim::LinkedValues linkedValues;
  if (options.tcp || options.flightgear) panel::StartWinSock();
  std::unique_ptr<engine_sim::FlightGearSource> flightgear;
  if (options.flightgear) {
    std::string error;
    flightgear = engine_sim::FlightGearSource::Listen(*options.flightgear, error);
    if (!flightgear) {
      std::fprintf(stderr, "engine-sim: %s\n", error.c_str());
      return 1;
    }
  }
  std::optional<engine_sim::FlightGearValues> flightgearValues;
  if (flightgear) flightgearValues.emplace(*flightgear);
  engine_sim::ValueProvider& served =
      options.sourceLink ? static_cast<engine_sim::ValueProvider&>(linkedValues)
      : flightgearValues ? static_cast<engine_sim::ValueProvider&>(*flightgearValues)
                         : modelValues;
  std::unique_ptr<engine_sim::TcpServer> tcp;
  if (options.tcp) {
    std::string error;
    tcp = engine_sim::TcpServer::Listen(*options.tcp, options.tcp->separator.value_or(panel::UserDecimalSeparator()),
                                        served, error);
    if (!tcp) {
      std::fprintf(stderr, "engine-sim: %s\n", error.c_str());
      return 1;
    }
  }
  const auto startServing = [&tcp, &flightgear, &options] {
    if (tcp) std::printf("tcp port: %u\n", static_cast<unsigned>(tcp->Port()));
    if (flightgear) {
      std::printf("flightgear port: %u\nFlightGear aircraft: propeller 100 %% = %g rpm, torque 100 %% = %g ft lb\n",
                  static_cast<unsigned>(flightgear->Port()), options.flightgear->limits.maxPropRpm,
                  options.flightgear->limits.ratedTorqueFtLb);
      flightgear->Start();
    }
    std::fflush(stdout);
    if (tcp) tcp->Start();
  };
  if (options.sourceLink) return engine_sim::ServeUntilStopped(startServing);
  startServing();
  if (flightgearValues) return engine_sim::RunLinkServer(*flightgearValues);
  return engine_sim::RunLinkServer(values);
}
