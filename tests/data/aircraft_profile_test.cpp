#include "data/aircraft_profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/aircraft_profiles.h"
#include "tests/support/temp_folder.h"

namespace panel::test {
namespace {

constexpr const char* kGood =
    "; a twin turboprop\n"
    "[Aircraft]\n"
    "Title = King Air 350 | B350 Test\n"
    "icao=B350\n"
    "\n"
    "[TORQUE]\n"
    "GREEN=0-100\n"
    "CAUTION = 100-103\n"
    "RED=103\n"
    "TIMED=103-110,20 | 110-115,5\n"
    "[PROPELLER]\n"
    "GREEN=\"80-100\"\n"
    "RED=101.5\n"
    "REDLOW=\n"
    "[ITT]\n"
    "GREEN=400-750\n"
    "RED=820\n"
    "START=1000,5\n"
    "UNIT=panel\n"
    "[nh]\n"
    "GREEN=62-104\n"
    "RED=104\n"
    "REDLOW=-2.5\n";

std::vector<std::string> Texts(const std::vector<ProfileProblem>& problems) {
  std::vector<std::string> texts;
  for (const ProfileProblem& p : problems) texts.push_back(ProblemText(p));
  return texts;
}

TEST(ReadProfileTest, ReadsEveryLimitOfAGoodFile) {
  const ProfileRead read = ReadProfile("B350.INI", kGood);
  EXPECT_TRUE(read.problems.empty()) << testing::PrintToString(Texts(read.problems));
  ASSERT_TRUE(read.profile);
  const AircraftProfile& p = *read.profile;
  EXPECT_EQ(p.titles, (std::vector<std::string>{"King Air 350", "B350 Test"}));
  EXPECT_EQ(p.icaos, (std::vector<std::string>{"B350"}));
  const DialLimits& torque = p.limits.Of(DialRow::Torque);
  EXPECT_EQ(torque.green, (ValueRange{0, 100}));
  EXPECT_EQ(torque.caution, (ValueRange{100, 103}));
  EXPECT_EQ(torque.red, 103);
  EXPECT_EQ(torque.timed, (std::vector<TimedRange>{{{103, 110}, 20}, {{110, 115}, 5}}));
  const DialLimits& prop = p.limits.Of(DialRow::Propeller);
  EXPECT_EQ(prop.green, (ValueRange{80, 100}));
  EXPECT_EQ(prop.red, 101.5);
  EXPECT_FALSE(prop.redLow) << "an empty value gives no limit";
  const DialLimits& itt = p.limits.Of(DialRow::Itt);
  EXPECT_EQ(itt.start, (StartLimit{1000, 5}));
  EXPECT_EQ(p.ittUnit, IttUnit::PanelScale);
  EXPECT_EQ(p.limits.ittUnit, IttUnit::PanelScale);
  EXPECT_EQ(p.limits.Of(DialRow::NhNl).redLow, -2.5);
}

TEST(ReadProfileTest, TakesAByteOrderMarkAndCrlf) {
  std::string crlf;
  for (const char* c = kGood; *c; ++c) {
    if (*c == '\n') crlf += '\r';
    crlf += *c;
  }
  const ProfileRead plain = ReadProfile("B350.INI", kGood);
  const ProfileRead read = ReadProfile("B350.INI", "\xEF\xBB\xBF" + crlf);
  EXPECT_TRUE(read.problems.empty()) << testing::PrintToString(Texts(read.problems));
  ASSERT_TRUE(read.profile);
  EXPECT_EQ(read.profile->limits, plain.profile->limits);
  EXPECT_EQ(read.profile->titles, plain.profile->titles);
  EXPECT_EQ(ReadProfile("x.ini", "[AIRCRAFT]\nNAME=ep-twin").profile->names,
            std::vector<std::string>{"ep-twin"})
      << "a last line without its line end";
}

struct BadLineCase {
  const char* line;
  const char* message;
};

TEST(ReadProfileTest, NamesEachBadLineAndKeepsTheRest) {
  const BadLineCase cases[] = {
      {"GREEN=0-", "x.ini line 4: GREEN: '0-' is not a range such as 0-100"},
      {"GREEN=100-50", "x.ini line 4: GREEN: '100-50' is not a range such as 0-100"},
      {"CAUTION=a-b", "x.ini line 4: CAUTION: 'a-b' is not a range such as 100-106"},
      {"RED=106 ; max", "x.ini line 4: RED: '106 ; max' is not a number such as 106"},
      {"RED=inf", "x.ini line 4: RED: 'inf' is not a number such as 106"},
      {"REDLOW=1,5", "x.ini line 4: REDLOW: '1,5' is not a number such as 52"},
      {"TIMED=100-110", "x.ini line 4: TIMED: '100-110' is not a range and its seconds such as 100-110,20"},
      {"TIMED=100-110,0", "x.ini line 4: TIMED: '100-110,0' is not a range and its seconds such as 100-110,20"},
      {"START=1000,5", "x.ini line 4: unknown key START in [TORQUE]"},
      {"GREN=0-100", "x.ini line 4: unknown key GREN in [TORQUE]"},
      {"just words", "x.ini line 4: neither a section, a key=value nor a comment"},
      {"RED=90", "x.ini line 6: RED given again in [TORQUE]; the first one counts"},
      {"[TORQUE", "x.ini line 4: a section name without its closing ]"},
      {"[FUEL]", "x.ini line 4: unknown section [FUEL], not one of AIRCRAFT, TORQUE, PROPELLER, ITT, NH"},
  };
  for (const BadLineCase& c : cases) {
    // Line 4 is the bad one, in [TORQUE]; RED=103 follows in a second [TORQUE].
    const std::string content = std::string("[AIRCRAFT]\nICAO=B350\n[TORQUE]\n") + c.line +
                                "\n[TORQUE]\nRED=103\n[ITT]\nRED=820\nRED=830\n";
    const ProfileRead read = ReadProfile("x.ini", content);
    const std::vector<std::string> texts = Texts(read.problems);
    ASSERT_GE(texts.size(), 2u) << c.line;
    EXPECT_EQ(texts[0], c.message) << c.line;
    EXPECT_EQ(texts.back(), "x.ini line 9: RED given again in [ITT]; the first one counts") << c.line;
    ASSERT_TRUE(read.profile) << c.line;
    EXPECT_EQ(read.profile->limits.Of(DialRow::Itt).red, 820) << c.line;
    const bool redFirst = std::string(c.line) == "RED=90";
    EXPECT_EQ(read.profile->limits.Of(DialRow::Torque).red, redFirst ? 90 : 103) << c.line;
  }
}

TEST(ReadProfileTest, WithoutAnythingToMatchThereIsNoProfile) {
  const ProfileRead read = ReadProfile("x.ini", "RED=100\n[TORQUE]\nRED=100\n");
  EXPECT_FALSE(read.profile);
  EXPECT_EQ(Texts(read.problems),
            (std::vector<std::string>{"x.ini line 1: RED before any section",
                                      "x.ini: no TITLE, ICAO or NAME in [AIRCRAFT] to match an aircraft by"}));
}

AircraftProfile Profile(std::vector<std::string> titles, std::vector<std::string> icaos,
                        std::vector<std::string> names, double torqueRed) {
  AircraftProfile p;
  p.titles = std::move(titles);
  p.icaos = std::move(icaos);
  p.names = std::move(names);
  p.limits.Of(DialRow::Torque).red = torqueRed;
  return p;
}

struct MatchCase {
  AircraftIdentity aircraft;
  double torqueRed;  // 0: none matches
};

TEST(MatchProfileTest, TitlePartIcaoOrNameCaseAsideFirstWins) {
  const std::vector<AircraftProfile> profiles = {
      Profile({"King Air 350"}, {"B350"}, {}, 1),
      Profile({"King Air"}, {}, {}, 2),
      Profile({}, {"DH8D"}, {"q400"}, 3),
  };
  const MatchCase cases[] = {
      {{"Beechcraft KING AIR 350i Livery", "", ""}, 1},
      {{"King Air C90", "", ""}, 2},
      {{"", "b350", ""}, 1},
      {{"Some title", "DH8D", ""}, 3},
      {{"", "", "Q400"}, 3},
      {{"", "", "q40"}, 0},
      {{"", "", ""}, 0},
      {{"Cessna 172", "C172", "c172p"}, 0},
  };
  for (const MatchCase& c : cases) {
    const AircraftProfile* match = MatchProfile(profiles, c.aircraft);
    const double got = match ? *match->limits.Of(DialRow::Torque).red : 0;
    EXPECT_EQ(got, c.torqueRed) << c.aircraft.title << " / " << c.aircraft.icao << " / " << c.aircraft.name;
  }
}

TEST(LimitsForTest, TheProfileBeatsTheSimulatorLimitByLimit) {
  AircraftLimits sim;
  sim.Of(DialRow::Torque).green = ValueRange{0, 100};
  sim.Of(DialRow::Torque).red = 100;
  sim.Of(DialRow::Itt).red = 800;
  AircraftProfile profile = Profile({"x"}, {}, {}, 103);
  profile.limits.Of(DialRow::Torque).timed = {{{103, 110}, 20}};
  profile.ittUnit = IttUnit::PanelScale;

  const std::optional<AircraftLimits> both = LimitsFor(&profile, sim);
  ASSERT_TRUE(both);
  EXPECT_EQ(both->Of(DialRow::Torque).red, 103);
  EXPECT_EQ(both->Of(DialRow::Torque).green, (ValueRange{0, 100}));
  EXPECT_EQ(both->Of(DialRow::Torque).timed.size(), 1u);
  EXPECT_EQ(both->Of(DialRow::Itt).red, 800);
  EXPECT_EQ(both->ittUnit, IttUnit::PanelScale);

  EXPECT_EQ(LimitsFor(nullptr, sim), sim);
  EXPECT_FALSE(LimitsFor(nullptr, std::nullopt));
  EXPECT_FALSE(LimitsFor(nullptr, AircraftLimits{})) << "nothing known is no limits";
  const AircraftProfile onlyMatch = Profile({"x"}, {}, {}, 0);
  AircraftProfile empty = onlyMatch;
  empty.limits.Of(DialRow::Torque).red.reset();
  EXPECT_FALSE(LimitsFor(&empty, std::nullopt)) << "a profile without limits gives today's dials";
}

TEST(LimitsTextTest, CarriesEveryLimitAndOnlyEngineSimsText) {
  AircraftLimits limits;
  limits.ittUnit = IttUnit::PanelScale;
  limits.Of(DialRow::Torque) = {ValueRange{0, 100}, ValueRange{100, 103.5}, 103.5, -2.0, {{{103.5, 110}, 20}, {{110, 115}, 2.5}}, {}};
  limits.Of(DialRow::Itt) = {ValueRange{400, 820}, std::nullopt, 820.0, std::nullopt, {}, StartLimit{1000, 5}};
  limits.Of(DialRow::NhNl).red = 104.125;
  const std::string text = LimitsText(limits);
  EXPECT_EQ(ReadLimitsText(text), limits) << text;
  EXPECT_TRUE(ReadProfile("x", text).problems.empty()) << text;
  EXPECT_FALSE(ReadLimitsText(""));
  EXPECT_FALSE(ReadLimitsText("[AIRCRAFT]\nNAME=x\n[TORQUE]\nRED=100\n")) << "a profile, not engine-sim's text";
  EXPECT_FALSE(ReadLimitsText(std::string("\x01\x02\xff garbage", 12)));
}

TEST(ReadProfileFolderTest, ReadsTheIniFilesInNameOrder) {
  TempFolder folder;
  std::filesystem::create_directory(folder.File("aircraft"));
  folder.Write("aircraft/b.INI", "[AIRCRAFT]\nICAO=B350\n[TORQUE]\nRED=2\n");
  folder.Write("aircraft/a.ini", "[AIRCRAFT]\nICAO=B350\n[TORQUE]\nRED=1\nBAD\n");
  folder.Write("aircraft/c.txt", "[AIRCRAFT]\nICAO=B350\n");
  const ProfileFolder read = ReadProfileFolder(folder.File("aircraft").string());
  ASSERT_EQ(read.profiles.size(), 2u);
  EXPECT_EQ(*MatchProfile(read.profiles, {"", "B350", ""})->limits.Of(DialRow::Torque).red, 1);
  ASSERT_EQ(read.problems.size(), 1u);
  EXPECT_EQ(read.problems[0].line, 5);
  EXPECT_NE(read.problems[0].file.find("a.ini"), std::string::npos) << read.problems[0].file;

  const ProfileFolder none = ReadProfileFolder(folder.File("missing").string());
  EXPECT_TRUE(none.profiles.empty());
  EXPECT_TRUE(none.problems.empty());
}

#ifdef PANEL_SHIPPED_AIRCRAFT_DIR
TEST(ShippedProfilesTest, ReadWithoutProblemsAndMatchTheirAircraft) {
  const ProfileFolder read = ReadProfileFolder(PANEL_SHIPPED_AIRCRAFT_DIR);
  EXPECT_TRUE(read.problems.empty()) << testing::PrintToString(Texts(read.problems));
  const struct {
    AircraftIdentity aircraft;
    double ittRed;
  } cases[] = {
      {{"Beechcraft King Air 350i Asobo", "", ""}, 820},
      {{"Beech King Air 350 Paint1", "", ""}, 820},
      {{"Beechcraft King Air C90B", "", ""}, 695},
      {{"", "BE9L", ""}, 695},
      {{"DeHavilland DHC6 Twin Otter", "", ""}, 725},
  };
  for (const auto& c : cases) {
    const AircraftProfile* match = MatchProfile(read.profiles, c.aircraft);
    ASSERT_TRUE(match) << c.aircraft.title << c.aircraft.icao;
    EXPECT_EQ(match->limits.Of(DialRow::Itt).red, c.ittRed) << c.aircraft.title << c.aircraft.icao;
    EXPECT_EQ(match->limits.ittUnit, IttUnit::Celsius);
  }
}
#endif

}  // namespace
}  // namespace panel::test
