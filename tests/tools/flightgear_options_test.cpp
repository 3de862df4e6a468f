// engine-sim's options for FlightGear as its source.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/engine_sim/options.h"

namespace engine_sim {
namespace {

TEST(FlightGearOptions, WhereItReceivesAndTheAircraftsFigures) {
  const struct {
    std::vector<std::string> args;
    const char* address;
    unsigned port;
    double maxPropRpm;
    double ratedTorque;
  } cases[] = {
      {{"--source", "flightgear"}, "127.0.0.1", 5500, 1200, 12000},
      {{"--source", "flightgear=5600"}, "127.0.0.1", 5600, 1200, 12000},
      {{"--source", "flightgear=0"}, "127.0.0.1", 0, 1200, 12000},
      {{"--source", "flightgear=0.0.0.0:65535"}, "0.0.0.0", 65535, 1200, 12000},
      {{"--rated-torque", "9000.5", "--source", "flightgear", "--max-prop-rpm", "1700"}, "127.0.0.1", 5500, 1700,
       9000.5},
      // The last --source counts, whole.
      {{"--source", "flightgear=10.0.0.1:7000", "--source", "flightgear"}, "127.0.0.1", 5500, 1200, 12000},
      {{"--source", "flightgear", "--tcp", "0"}, "127.0.0.1", 5500, 1200, 12000},
  };
  for (const auto& c : cases) {
    const ParsedOptions parsed = ParseOptions(c.args);
    ASSERT_EQ(parsed.error, "") << c.args[1];
    ASSERT_TRUE(parsed.options.flightgear.has_value()) << c.args[1];
    const FlightGearOptions& fg = *parsed.options.flightgear;
    EXPECT_EQ(fg.address, c.address) << c.args[1];
    EXPECT_EQ(fg.port, c.port) << c.args[1];
    EXPECT_EQ(fg.limits.maxPropRpm, c.maxPropRpm) << c.args[1];
    EXPECT_EQ(fg.limits.ratedTorqueFtLb, c.ratedTorque) << c.args[1];
    EXPECT_FALSE(parsed.options.sourceLink);
  }
  EXPECT_FALSE(ParseOptions({}).options.flightgear.has_value());
  EXPECT_FALSE(ParseOptions({"--source", "flightgear", "--source", "model"}).options.flightgear.has_value());
}

TEST(FlightGearOptions, BadArgumentsSayWhat) {
  const struct {
    std::vector<std::string> args;
    const char* error;
  } cases[] = {
      {{"--source", "flightgear=65536"}, "--source flightgear: \"65536\" is not a port number (0 to 65535)"},
      {{"--source", "flightgear="}, "--source flightgear: \"\" is not a port number (0 to 65535)"},
      {{"--source", "flightgear=1.2.3:5500"}, "--source flightgear: \"1.2.3\" is not an IPv4 address"},
      {{"--source", "flightgear=1.2.3.256:5500"}, "--source flightgear: \"1.2.3.256\" is not an IPv4 address"},
      {{"--source", "flightgear=localhost:5500"}, "--source flightgear: \"localhost\" is not an IPv4 address"},
      {{"--source", "flightgear=:5500"}, "--source flightgear: \"\" is not an IPv4 address"},
      {{"--source", "flightgear:5500"}, "--source: \"flightgear:5500\" is not flightgear[=[ADDRESS:]PORT]"},
      {{"--source", "xplane"}, "--source: \"xplane\" is neither model, link nor flightgear"},
      {{"--source", "flightgear", "--max-prop-rpm", "0"}, "--max-prop-rpm: \"0\" is not a number above 0"},
      {{"--source", "flightgear", "--rated-torque", "nan"}, "--rated-torque: \"nan\" is not a number above 0"},
      {{"--source", "flightgear", "--rated-torque", "1e400"}, "--rated-torque: \"1e400\" is not a number above 0"},
      {{"--source", "flightgear", "--max-prop-rpm"}, "--max-prop-rpm needs a value"},
      {{"--max-prop-rpm", "1200"}, "--max-prop-rpm needs --source flightgear"},
      {{"--rated-torque", "9000", "--source", "model"}, "--rated-torque needs --source flightgear"},
      {{"--source", "flightgear", "--fixed", "NH1=5"}, "--source flightgear takes no --fixed values"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args[0] << " " << c.args[1];
  }
}

}  // namespace
}  // namespace engine_sim
