// engine-sim's options for FlightGear as its source.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine_sim/options.h"
#include "engine_sim/sources/flightgear/flightgear_options.h"

namespace engine_sim {
namespace {

TEST(FlightGearOptions, WhereItReceives) {
  const struct {
    std::optional<std::string> argument;
    const char* address;
    unsigned port;
  } cases[] = {
      {std::nullopt, "127.0.0.1", 5500},
      {"5600", "127.0.0.1", 5600},
      {"0", "127.0.0.1", 0},
      {"0.0.0.0:65535", "0.0.0.0", 65535},
      {"192.168.1.20:5500", "192.168.1.20", 5500},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto options = ParseFlightGearEndpoint(c.argument, error);
    const std::string shown = c.argument.value_or("(none)");
    ASSERT_TRUE(options.has_value()) << shown << ": " << error;
    EXPECT_EQ(options->address, c.address) << shown;
    EXPECT_EQ(options->port, c.port) << shown;
  }
}

TEST(FlightGearOptions, TakenOnTheCommandLine) {
  const std::vector<std::string> cases[] = {
      {"--source", "flightgear"},
      {"--rated-torque", "9000.5", "--source", "flightgear=0", "--max-prop-rpm", "1700"},
      {"--source", "flightgear=10.0.0.1:7000", "--tcp", "0"},
      {"--source", "link", "--source", "flightgear"},  // the last --source counts
  };
  for (const auto& args : cases) {
    const ParsedOptions parsed = ParseOptions(args);
    EXPECT_EQ(parsed.error, "") << args[1];
    EXPECT_EQ(parsed.options.sourceName, "flightgear") << args[1];
    EXPECT_TRUE(parsed.options.source.servesLink) << args[1];
  }
  EXPECT_EQ(ParseOptions({"--source", "flightgear", "--source", "model"}).options.sourceName, "model");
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
      {{"--source", "flightgear:5500"}, "--source: \"flightgear:5500\" is not one of model, link, xplane, flightgear"},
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
