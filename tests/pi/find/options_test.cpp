// engine-panel-find's command line.
#include "pi/find/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pi {
namespace {

TEST(FindOptions, Parse) {
  const std::string longest(63, 'N');
  const struct {
    std::vector<std::string> args;
    bool help;
    std::string name;
    std::string error;
  } cases[] = {
      {{}, false, "", ""},
      {{"--name", "SimPC"}, false, "SimPC", ""},
      {{"--name", longest}, false, longest, ""},
      {{"--help"}, true, "", ""},
      {{"--name", "A", "--name", "B"}, false, "B", ""},
      {{"--name"}, false, "", "--name needs a value"},
      {{"--name", ""}, false, "", "--name: \"\" is not 1 to 63 printable characters without blanks"},
      {{"--name", "SIM PC"}, false, "", "--name: \"SIM PC\" is not 1 to 63 printable characters without blanks"},
      {{"--name", longest + "N"}, false, "",
       "--name: \"" + longest + "N\" is not 1 to 63 printable characters without blanks"},
      {{"--bogus"}, false, "", "unknown argument \"--bogus\""},
      {{"SIMPC"}, false, "", "unknown argument \"SIMPC\""},
  };
  for (const auto& c : cases) {
    const FindOptions options = ParseFindOptions(c.args);
    const std::string shown = testing::PrintToString(c.args);
    EXPECT_EQ(options.error, c.error) << shown;
    EXPECT_EQ(options.help, c.help) << shown;
    EXPECT_EQ(options.name, c.name) << shown;
  }
}

}  // namespace
}  // namespace pi
