#include "engine_sim/serve/exceedance_log.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/set_source.h"
#include "tests/support/temp_folder.h"

namespace engine_sim {
namespace {

// 2027-01-05T02:00:00Z at steady 0.
constexpr double kWallAtZero = 1799114400;

panel::AircraftLimits IttRedAt(double red) {
  panel::AircraftLimits limits;
  limits.Of(panel::DialRow::Itt).red = red;
  return limits;
}

panel::EngineReadings Itt1(double celsius) { return {.ITT1 = celsius * 1.8 + 491.67}; }

TEST(ExceedanceWatchTest, EachExceedanceOnceWhenItEndsWithItsDurationAndPeak) {
  ExceedanceWatch watch(kWallAtZero);
  const std::optional<panel::AircraftLimits> limits = IttRedAt(800);
  struct Step {
    double at;
    double itt;
    std::vector<std::string> lines;
  };
  const Step steps[] = {
      {10, 700, {}},
      {10.5, 850, {}},
      {12, 900, {}},
      {14, 820, {}},
      {15.25, 750, {"\"Example, \"\"Twin\"\"\",1,ITT,2027-01-05T02:00:10Z,4.8,900.0"}},
      {16, 760, {}},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(watch.Step("Example, \"Twin\"", limits, Itt1(s.itt), s.at), s.lines) << "at " << s.at;
  }
}

TEST(ExceedanceWatchTest, AnAircraftChangeEndsTheExceedanceWithTheOldAircraft) {
  ExceedanceWatch watch(kWallAtZero);
  EXPECT_TRUE(watch.Step("First", IttRedAt(800), Itt1(900), 1).empty());
  const std::vector<std::string> lines = watch.Step("Second", IttRedAt(950), Itt1(900), 3);
  EXPECT_EQ(lines, std::vector<std::string>{"\"First\",1,ITT,2027-01-05T02:00:01Z,2.0,900.0"});
  EXPECT_TRUE(watch.Step("Second", IttRedAt(950), Itt1(900), 4).empty()) << "within the new limits";
  EXPECT_TRUE(watch.Step("Second", std::nullopt, Itt1(2000), 5).empty()) << "no limits, nothing seen";
  EXPECT_TRUE(watch.End(6).empty());
  ExceedanceWatch going(kWallAtZero);
  going.Step("First", IttRedAt(800), Itt1(900), 1);
  EXPECT_EQ(going.End(1.5), std::vector<std::string>{"\"First\",1,ITT,2027-01-05T02:00:01Z,0.5,900.0"});
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

// Until the log has looked at the readings twice more (at most 10 s).
void LookedAt(panel::test::SetSource& source) {
  const int before = source.Reads();
  for (int i = 0; i < 1000 && source.Reads() < before + 2; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

TEST(ExceedanceLogTest, AppendsTheColumnsOnceThenALinePerExceedance) {
  panel::test::TempFolder folder;
  folder.Write("exceedances.csv", "");
  panel::test::SetSource source;
  source.SetLimits(IttRedAt(800));
  {
    const ExceedanceLog log(source, folder.File("exceedances.csv"));
    LookedAt(source);
    source.Set(Itt1(900));
    LookedAt(source);
    source.Set(Itt1(700));
    for (int i = 0; i < 1000 && LinesOf(folder.Read("exceedances.csv")).size() < 2; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(LinesOf(folder.Read("exceedances.csv")).size(), 2u) << "flushed when it ended";
    EXPECT_EQ(log.Listed(), folder.Read("exceedances.csv")) << "the page's list: what this run recorded";
  }
  {
    const ExceedanceLog again(source, folder.File("exceedances.csv"));
    LookedAt(source);
    source.Set(Itt1(950));
    LookedAt(source);
  }  // going when it went: ended there
  const std::vector<std::string> lines = LinesOf(folder.Read("exceedances.csv"));
  ASSERT_EQ(lines.size(), 3u) << folder.Read("exceedances.csv");
  EXPECT_EQ(lines[0], kExceedanceColumns);
  EXPECT_NE(lines[1].find(",1,ITT,"), std::string::npos) << lines[1];
  EXPECT_NE(lines[1].find(",900.0"), std::string::npos) << lines[1];
  EXPECT_NE(lines[2].find(",950.0"), std::string::npos) << lines[2];
  const ExceedanceLog fresh(source, folder.File("exceedances.csv"));
  EXPECT_EQ(fresh.Listed(), std::string(kExceedanceColumns) + "\n") << "only those since the start";
}

}  // namespace
}  // namespace engine_sim
