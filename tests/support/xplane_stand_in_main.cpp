// xplane-stand-in [--port N] [NAME=VALUE...]: the tests' X-Plane stand-in as
// a program, for the end-to-end drivers. Prints "udp port: N" once it
// answers, then serves until it is killed; a dataref not named is 0.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/support/xplane_stand_in.h"

int main(int argc, char** argv) {
  std::map<std::string, float> values;
  unsigned long port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t equals = arg.rfind('=');
    if (arg == "--port" && i + 1 < argc) {
      port = std::strtoul(argv[++i], nullptr, 10);
    } else if (equals != std::string::npos && equals > 0) {
      values[arg.substr(0, equals)] = std::strtof(arg.c_str() + equals + 1, nullptr);
    } else {
      std::fprintf(stderr, "usage: xplane-stand-in [--port N] [NAME=VALUE...]\n");
      return 2;
    }
  }
  try {
    panel::test::XPlaneStandIn standIn(values, static_cast<std::uint16_t>(port));
    std::printf("udp port: %u\n", static_cast<unsigned>(standIn.Port()));
    std::fflush(stdout);
    for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
  } catch (const std::runtime_error& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
}
