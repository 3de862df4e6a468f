// Readouts in a locale whose decimal separator is a comma. The Linux layer
// reads the locale of the environment at every frame; Wine fixes it when the
// program starts, so this runs natively.
// Window suites: CommaReadoutTest
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/render/frame_fixture.h"
#include "tests/support/comma_locale.h"

namespace panel::test {
namespace {

using CommaReadoutTest = FrameFixture;

TEST_F(CommaReadoutTest, ReadoutsUseTheCommaOfTheUserLocale) {
  ASSERT_TRUE(LocaleInstalled(kCommaLocale));
  ASSERT_NO_FATAL_FAILURE(OpenWith({.glyphs = true}));
  setenv("LC_ALL", kCommaLocale, 1);
  ExpectedReadouts expected = ZeroReadouts(',');
  expected[0] = {"85,3", -3.02f, 4.98f};
  expected[3] = {"100,0", 1.32f, 0.55f};
  ExpectReadouts("comma locale", {.Torque1 = 0.853, .PropRPM2 = 1.0}, expected);
  unsetenv("LC_ALL");
}

}  // namespace
}  // namespace panel::test
