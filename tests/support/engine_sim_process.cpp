#include "tests/support/engine_sim_process.h"

#include <gtest/gtest.h>

#include "data/link_client.h"
#include "data/link_endpoint.h"
#include "tests/support/environment.h"
#include "tests/support/report_line.h"

namespace panel::test {

using namespace std::chrono_literals;

const char* const kEngineSimFixedValues =
    "Torque1=0.5,Torque2=0.625,PropRPM1=0.75,PropRPM2=0.875,ITT1=2000.5,ITT2=2100.25,"
    "NH1=61.5,NL1=40.25,NH2=62.75,NL2=41.5";
const EngineReadings kEngineSimFixedReadings{0.5, 0.625, 0.75, 0.875, 2000.5, 2100.25, 61.5, 40.25, 62.75, 41.5};

std::string UniqueLinkName() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  return std::string("engine-panel-test-") + test->name() + "-" +
         std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

void OwnLinkTest::SetUp() {
  LinkClose();
  SetEnvironment(kLinkEndpointVariable, link_);
}

void OwnLinkTest::TearDown() {
  LinkClose();
  SetEnvironment(kLinkEndpointVariable, "");
}

namespace {

std::vector<std::string> Arguments(const std::vector<std::string>& extra) {
  std::vector<std::string> args{"--fixed", kEngineSimFixedValues};
  args.insert(args.end(), extra.begin(), extra.end());
  return args;
}

}  // namespace

EngineSimProcess::EngineSimProcess(const std::string& link, const std::vector<std::string>& extra)
    : process_(ENGINE_SIM_PROGRAM, Arguments(extra), {{kLinkEndpointVariable, link}}) {}

std::uint64_t EngineSimProcess::ExchangesSoFar() {
  const auto asked = std::chrono::steady_clock::now();
  for (int line = 0; line < 10; ++line) {
    const auto text = process_.ReadLine(3s);
    if (!text) break;
    // A report read more than a second after asking was printed after it.
    const auto exchanges = ReportedCount(*text, "exchanges");
    if (exchanges && std::chrono::steady_clock::now() - asked > 1050ms) return *exchanges;
  }
  ADD_FAILURE() << "engine-sim printed no exchange count";
  return 0;
}

}  // namespace panel::test
