// engine-sim's own use of the aircraft profiles: which folder it reads, and
// the limits every server serves (a profile's beating the simulator's).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine_sim/common/program_folder.h"
#include "engine_sim/sources/source_profiles.h"
#include "tests/support/set_source.h"
#include "tests/support/temp_folder.h"

namespace engine_sim {
namespace {

using panel::AircraftIdentity;
using panel::AircraftLimits;
using panel::DialRow;

// A source flying a given aircraft, with the simulator's ITT red at 800 and
// its torque green to 100.
class IdentifiedSource : public panel::test::SetSource {
 public:
  explicit IdentifiedSource(AircraftIdentity aircraft) : aircraft_(std::move(aircraft)) {
    panel::AircraftLimits limits;
    limits.Of(DialRow::Itt).red = 800.0;
    limits.Of(DialRow::Torque).green = panel::ValueRange{0, 100};
    SetLimits(limits);
  }
  AircraftIdentity Aircraft() override { return aircraft_; }

 private:
  AircraftIdentity aircraft_;
};

constexpr const char* kKingAir =
    "[AIRCRAFT]\nTITLE=King Air 350\nICAO=B350\n[ITT]\nRED=820\nSTART=1000,5\n";
constexpr const char* kOtter = "[AIRCRAFT]\nNAME=dhc6\n[ITT]\nRED=725\n";

TEST(EngineSimProfiles, AProfileMatchedByTitleIcaoOrNameBeatsTheSimulatorLimitByLimit) {
  const panel::test::TempFolder folder;
  std::filesystem::create_directory(folder.File("aircraft"));
  folder.Write("aircraft/KA350.INI", kKingAir);
  folder.Write("aircraft/DHC6.ini", kOtter);
  const struct {
    AircraftIdentity aircraft;
    double ittRed;  // 800: the simulator's
    bool start;     // the profile's start limit
  } cases[] = {
      {{"Beechcraft King Air 350i", "", ""}, 820, true},
      {{"", "b350", ""}, 820, true},
      {{"", "", "DHC6"}, 725, false},
      {{"Some Other Twin", "BE20", "b200"}, 800, false},
      {{}, 800, false},
  };
  for (const auto& c : cases) {
    IdentifiedSource source(c.aircraft);
    UseProfileFolder(source, folder.File("aircraft"));
    const std::optional<AircraftLimits> limits = source.AircraftLimits();
    ASSERT_TRUE(limits.has_value()) << c.aircraft.title << c.aircraft.icao << c.aircraft.name;
    EXPECT_EQ(limits->Of(DialRow::Itt).red, c.ittRed) << c.aircraft.title << c.aircraft.icao << c.aircraft.name;
    EXPECT_EQ(limits->Of(DialRow::Itt).start.has_value(), c.start) << c.aircraft.title << c.aircraft.icao;
    EXPECT_EQ(limits->Of(DialRow::Torque).green, (panel::ValueRange{0, 100})) << "the simulator's, not in the profile";
  }
}

TEST(EngineSimProfiles, AProfileGivesLimitsWhereTheSimulatorGivesNone) {
  const panel::test::TempFolder folder;
  std::filesystem::create_directory(folder.File("aircraft"));
  folder.Write("aircraft/KA350.INI", kKingAir);
  IdentifiedSource source({"King Air 350", "", ""});
  source.SetLimits(std::nullopt);
  EXPECT_FALSE(source.AircraftLimits().has_value()) << "no profiles read yet";
  UseProfileFolder(source, folder.File("aircraft"));
  ASSERT_TRUE(source.AircraftLimits().has_value());
  EXPECT_EQ(source.AircraftLimits()->Of(DialRow::Itt).red, 820.0);
  // With none of its own and no profile, nothing: the dials stay as they are.
  IdentifiedSource other({"Piper Cub", "", ""});
  other.SetLimits(std::nullopt);
  UseProfileFolder(other, folder.File("aircraft"));
  EXPECT_FALSE(other.AircraftLimits().has_value());
}

TEST(EngineSimProfiles, TheAircraftTitleIsTheTitleElseTheNameElseTheIcao) {
  EXPECT_EQ(IdentifiedSource({"King Air C90", "BE9L", "c90"}).AircraftTitle(), "King Air C90");
  EXPECT_EQ(IdentifiedSource({"", "BE9L", "c90"}).AircraftTitle(), "c90");
  EXPECT_EQ(IdentifiedSource({"", "BE9L", ""}).AircraftTitle(), "BE9L");
  EXPECT_EQ(IdentifiedSource({}).AircraftTitle(), "");
}

TEST(EngineSimProfiles, TheFolderStartedFromComesBeforeTheProgramsOwn) {
  const panel::test::TempFolder folder;
  const std::filesystem::path current = folder.File("user");
  const std::filesystem::path program = folder.File("program");
  std::filesystem::create_directories(program / "aircraft");
  std::filesystem::create_directories(current);
  EXPECT_EQ(FindProfileFolder(current, program), (program / "aircraft").lexically_normal()) << "the shipped ones";
  std::filesystem::create_directories(current / "aircraft");
  EXPECT_EQ(FindProfileFolder(current, program), (current / "aircraft").lexically_normal()) << "the user's";
  EXPECT_EQ(FindProfileFolder(folder.File("none"), std::nullopt), std::nullopt);
  folder.Write("none", "a file, not a folder");
  EXPECT_EQ(FindProfileFolder(folder.Path(), folder.File("none")), std::nullopt);
}

}  // namespace
}  // namespace engine_sim
