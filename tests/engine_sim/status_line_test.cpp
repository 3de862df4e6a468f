// The counts' one line on a console: its text within the console's width,
// and the characters that rewrite it in place over a longer old one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine_sim/common/status_line.h"

namespace engine_sim {
namespace {

TEST(StatusLine, CountsInOrderWithinTheWidth) {
  const std::vector<ReportCount> both{{"exchanges", 1234}, {"requests", 56}};
  const struct {
    const char* name;
    std::vector<ReportCount> counts;
    int columns;
    std::string text;
  } cases[] = {
      {"one count", {{"exchanges", 0}}, 80, "exchanges: 0"},
      {"two counts", both, 80, "exchanges: 1234  requests: 56"},
      // 29 characters: the last column stays free.
      {"just room", both, 30, "exchanges: 1234  requests: 56"},
      {"one column short", both, 29, "exchanges: 1234  requests: 5"},
      {"a narrow console", both, 11, "exchanges:"},
      {"one column", both, 1, ""},
      {"no width told", both, 0, ""},
      {"no counts", {}, 80, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(StatusLineText(c.counts, c.columns), c.text) << c.name;
  }
}

TEST(StatusLine, RewrittenOverWhatWasShown) {
  const struct {
    const char* name;
    std::size_t shown;
    std::string text;
    std::string written;
  } cases[] = {
      {"nothing shown", 0, "exchanges: 1", "\rexchanges: 1"},
      {"as long", 12, "exchanges: 2", "\rexchanges: 2"},
      {"longer", 12, "exchanges: 10", "\rexchanges: 10"},
      // A narrower console cut the line: the rest of the old one is blanked.
      {"shorter", 15, "exchanges: 9", "\rexchanges: 9   "},
      {"wiped", 5, "", "\r     "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RewrittenLine(c.shown, c.text), c.written) << c.name;
  }
}

}  // namespace
}  // namespace engine_sim
