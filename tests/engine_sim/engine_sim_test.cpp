// engine-sim's command line and the simulator memory it serves.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <chrono>
#include <cstring>
#include <thread>

#include "data/announcement.h"
#include "data/sim_offsets.h"
#include "engine_sim/options.h"
#include "engine_sim/serve/sim_values.h"

namespace engine_sim {
namespace {

TEST(EngineSimOptions, GoodArguments) {
  EXPECT_EQ(ParseOptions({}).options.speed, 1.0);
  EXPECT_FALSE(ParseOptions({}).options.fixed.has_value());
  EXPECT_TRUE(ParseOptions({"--help"}).options.help);
  EXPECT_EQ(ParseOptions({"--speed", "2.5"}).options.speed, 2.5);
  const ParsedOptions fixed = ParseOptions({"--fixed", "Torque1=0.853,NL2=41.5,ITT1=-3"});
  ASSERT_TRUE(fixed.error.empty()) << fixed.error;
  ASSERT_TRUE(fixed.options.fixed.has_value());
  EXPECT_EQ(fixed.options.fixed->Torque1, 0.853);
  EXPECT_EQ(fixed.options.fixed->NL2, 41.5);
  EXPECT_EQ(fixed.options.fixed->ITT1, -3.0);
  EXPECT_EQ(fixed.options.fixed->NH1, 0.0) << "fields not named are 0";
  EXPECT_EQ(ParseOptions({}).options.readForms, panel::ReadForms::Both) << "both read forms by default";
  EXPECT_EQ(ParseOptions({"--records", "32"}).options.readForms, panel::ReadForms::Only32);
  EXPECT_EQ(ParseOptions({"--records", "32", "--records", "both"}).options.readForms, panel::ReadForms::Both);
}

TEST(EngineSimOptions, BadArgumentsSayWhat) {
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--speed"}, "--speed needs a value"},
      {{"--speed", "0"}, "--speed: \"0\" is not a number above 0"},
      {{"--speed", "fast"}, "--speed: \"fast\" is not a number above 0"},
      {{"--speed", "inf"}, "--speed: \"inf\" is not a number above 0"},
      {{"--fixed", "Torque3=1"}, "--fixed: unknown name \"Torque3\""},
      {{"--fixed", "Torque1"}, "--fixed: \"Torque1\" is not NAME=VALUE"},
      {{"--fixed", "Torque1=0,5"}, "--fixed: \"5\" is not NAME=VALUE"},
      {{"--fixed", "Torque1=0.5x"}, "--fixed: \"0.5x\" is not a number"},
      {{"--fixed", "Torque1="}, "--fixed: \"\" is not a number"},
      {{"--port"}, "unknown argument \"--port\""},
      {{"--records"}, "--records needs a value"},
      {{"--records", "64"}, "--records: \"64\" is neither 32 nor both"},
      {{"--source", "link", "--tcp", "0", "--records", "32"},
       "--source link serves no link of its own: --records does not apply"},
      {{"--source", "bogus"}, "--source: \"bogus\" is not one of model, link, xplane, flightgear"},
      {{"--source", "model=1"}, "--source: \"model=1\" is not one of model, link, xplane, flightgear"},
      {{"--source", "link"}, "--source link needs --tcp or --web"},
      {{"--source", "link=x", "--tcp", "0"}, "--source link takes no \"=x\""},
      {{"--fixed", "NH1=1", "--source", "link", "--tcp", "0"}, "--source link takes no --fixed values"},
      {{"--source", "xplane", "--fixed", "NH1=1"}, "--source xplane takes no --fixed values"},
      {{"--source", "xplane=host:0"}, "--source xplane: \"0\" is not a port number (1 to 65535)"},
      {{"--source", "xplane=host:65536"}, "--source xplane: \"65536\" is not a port number (1 to 65535)"},
      {{"--source", "xplane=host:"}, "--source xplane: \"\" is not a port number (1 to 65535)"},
      {{"--source", "xplane=:49000"}, "--source xplane: \":49000\" names no host"},
      {{"--no-announce"}, "--no-announce needs --tcp or --web"},
      {{"--name", "SIMPC"}, "--name needs --tcp or --web"},
      {{"--tcp", "0", "--name", ""}, "--name: \"\" is not 1 to 63 printable characters without blanks"},
      {{"--tcp", "0", "--name", "SIM PC"}, "--name: \"SIM PC\" is not 1 to 63 printable characters without blanks"},
      {{"--tcp", "0", "--name", "Pr\xC3\xBC" "fstand"},
       "--name: \"Pr\xC3\xBC" "fstand\" is not 1 to 63 printable characters without blanks"},
      {{"--tcp", "0", "--name", std::string(64, 'N')},
       "--name: \"" + std::string(64, 'N') + "\" is not 1 to 63 printable characters without blanks"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseOptions(c.args).error, c.error) << c.args.front();
  }
}

TEST(EngineSimOptions, AnnouncesUnlessTurnedOffUnderTheNameGiven) {
  const ParsedOptions plain = ParseOptions({"--tcp", "0", "--listen", "0.0.0.0"});
  EXPECT_TRUE(plain.options.announce);
  EXPECT_EQ(plain.options.name, "") << "no name given: the computer's";
  const ParsedOptions off = ParseOptions({"--web", "0", "--no-announce", "--name", std::string(63, 'N')});
  ASSERT_TRUE(off.error.empty()) << off.error;
  EXPECT_FALSE(off.options.announce);
  EXPECT_EQ(off.options.name, std::string(63, 'N'));
  // --help names the group and port a firewall must let through.
  EXPECT_NE(UsageText().find(std::string(panel::kAnnouncementGroupText) + ":" +
                             std::to_string(panel::kAnnouncementPort)),
            std::string::npos);
}

TEST(EngineSimOptions, TheModelIsTheScenarioOrTheFixedValues) {
  std::string error;
  const ParsedOptions fixed = ParseOptions({"--fixed", "NH1=96.5", "--source", "model"});
  ASSERT_TRUE(fixed.error.empty()) << fixed.error;
  const auto fixedSource = fixed.options.source.make(error);
  ASSERT_TRUE(fixedSource);
  EXPECT_EQ(fixedSource->Readings().NH1, 96.5);
  EXPECT_EQ(fixedSource->Value(ValueRequest{panel::kEngineFields[6].offset, 8, 2}), 96.5) << "NH1 over the data server";
  EXPECT_TRUE(fixed.options.source.servesLink);

  // At 1000 times the speed the scenario has started an engine within 50 ms.
  const auto scenario = ParseOptions({"--speed", "1000"}).options.source.make(error);
  ASSERT_TRUE(scenario);
  bool moved = false;
  for (int i = 0; i < 50 && !moved; ++i) {
    moved = scenario->Readings().NH1 > 0;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(moved) << "NH1 stayed " << scenario->Readings().NH1;

  const ParsedOptions link = ParseOptions({"--source", "link", "--tcp", "0"});
  ASSERT_TRUE(link.error.empty()) << link.error;
  EXPECT_FALSE(link.options.source.servesLink);
}

double DoubleAt(const panel::EngineReadings& readings, std::uint32_t offset) {
  std::array<std::byte, 8> bytes;
  ReadSimulatorBytes(readings, offset, bytes);
  return std::bit_cast<double>(bytes);
}

TEST(EngineSimValues, EachFieldAtItsOffsetAndTheHandshake) {
  const panel::EngineReadings readings{0.5, 0.625, 0.75, 0.875, 2000.5, 2100.25, 61.5, 40.25, 62.75, 41.5};
  for (const panel::EngineField& field : panel::kEngineFields) {
    EXPECT_EQ(DoubleAt(readings, field.offset), readings.*field.field) << field.name;
  }
  std::uint32_t version = 0;
  std::array<std::byte, 4> bytes;
  ReadSimulatorBytes(readings, panel::kModuleVersionOffset, bytes);
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, kServedModuleVersion);
  ReadSimulatorBytes(readings, panel::kSimulatorVersionOffset, bytes);
  std::memcpy(&version, bytes.data(), 4);
  EXPECT_EQ(version, kServedSimulatorVersion);
}

TEST(EngineSimValues, ReadsAcrossFieldsAndOutsideThemAreByteExact) {
  const panel::EngineReadings readings{.NH1 = 61.5, .NL1 = 40.25};
  // NH1 at 0x2010 and NL1 at 0x2018 lie back to back: one 16-byte read takes both.
  std::array<std::byte, 20> bytes;
  ReadSimulatorBytes(readings, 0x200C, bytes);
  double nh = 0, nl = 0;
  std::memcpy(&nh, bytes.data() + 4, 8);
  std::memcpy(&nl, bytes.data() + 12, 8);
  EXPECT_EQ(nh, 61.5);
  EXPECT_EQ(nl, 40.25);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bytes[i], std::byte{0}) << "byte " << i << " before NH1";
  EXPECT_EQ(DoubleAt(readings, 0x9000), 0.0) << "an offset nobody serves";
  ReadSimulatorBytes(readings, 0xFFFFFFFC, bytes);
  for (std::byte b : bytes) EXPECT_EQ(b, std::byte{0}) << "a read past the last offset";
}

TEST(EngineSimValues, TheAircraftTitleIsTextEndedWithinItsBytes) {
  const struct {
    std::string title;
    std::string served;  // up to the first zero byte
  } cases[] = {
      {"Beechcraft King Air 350", "Beechcraft King Air 350"},
      {"", ""},
      {std::string(300, 'x'), std::string(255, 'x')},
  };
  for (const auto& c : cases) {
    std::array<std::byte, panel::kAircraftTitleSize + 8> bytes;
    ReadSimulatorBytes({}, panel::kAircraftTitleOffset, bytes, {c.title, ""});
    std::string served;
    for (std::byte b : bytes) {
      if (b == std::byte{0}) break;
      served += static_cast<char>(b);
    }
    EXPECT_EQ(served, c.served);
    for (std::size_t i = served.size(); i < bytes.size(); ++i) {
      ASSERT_EQ(bytes[i], std::byte{0}) << "byte " << i << " after the title";
    }
  }
  // The limits in their own block, cut to it like the title.
  std::array<std::byte, panel::kAircraftLimitsSize + 8> limits;
  ReadSimulatorBytes({}, panel::kAircraftLimitsOffset, limits, {"title", std::string(3000, 'L')});
  EXPECT_EQ(limits[0], std::byte{'L'});
  EXPECT_EQ(limits[panel::kAircraftLimitsSize - 2], std::byte{'L'});
  for (std::size_t i = panel::kAircraftLimitsSize - 1; i < limits.size(); ++i) {
    ASSERT_EQ(limits[i], std::byte{0}) << "byte " << i << " of the limits";
  }
  // The scenario and --fixed fly the stand-in unless told otherwise.
  EXPECT_EQ(MakeScenarioSource(1)->AircraftTitle(), kStandInTitle);
  EXPECT_EQ(MakeFixedSource({}, "Twin Otter")->AircraftTitle(), "Twin Otter");
  const ParsedOptions titled = ParseOptions({"--fixed", "NH1=50", "--title", "DHC6 Twin Otter"});
  ASSERT_TRUE(titled.error.empty()) << titled.error;
  std::string error;
  EXPECT_EQ(titled.options.source.make(error)->AircraftTitle(), "DHC6 Twin Otter");
  EXPECT_FALSE(ParseOptions({"--title", ""}).error.empty());
  EXPECT_FALSE(ParseOptions({"--title", std::string(256, 'x')}).error.empty());
}

}  // namespace
}  // namespace engine_sim
