// engine-sim: the simulator stand-in. Serves the engine panel's simulator
// link on this computer from the engine model or from fixed values.
#include <cstdio>
#include <string>
#include <vector>

#include "tools/engine_sim/link_server.h"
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
    return 0;
  }
  engine_sim::SimValues values =
      options.fixed ? engine_sim::SimValues(*options.fixed) : engine_sim::SimValues(options.speed);
  return engine_sim::RunLinkServer(values);
}
