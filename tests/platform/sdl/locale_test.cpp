// The decimal separator our layer reports follows the user's locale
// variables, and never changes the process's own C locale.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "tests/support/comma_locale.h"
#include "win32_api.h"

namespace {

using panel::test::kCommaLocale;
using panel::test::LocaleInstalled;

class ScopedLcAll {
 public:
  explicit ScopedLcAll(const char* value) {
    if (const char* old = std::getenv("LC_ALL")) saved_ = old;
    setenv("LC_ALL", value, 1);
  }
  ~ScopedLcAll() {
    if (saved_.empty()) unsetenv("LC_ALL");
    else setenv("LC_ALL", saved_.c_str(), 1);
  }

 private:
  std::string saved_;
};

std::string Separator() {
  char text[8] = {};
  const int n = GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, text, sizeof text);
  return n > 0 ? std::string(text) : "(failed)";
}

TEST(UserLocale, DecimalSeparatorFollowsTheEnvironment) {
  ASSERT_TRUE(LocaleInstalled(kCommaLocale));
  const struct {
    const char* lcAll;
    const char* separator;
  } cases[] = {
      {kCommaLocale, ","},
      {"C", "."},
      {"C.UTF-8", "."},
      {"xx_NOWHERE.UTF-8", "."},  // no such locale installed
  };
  for (const auto& c : cases) {
    ScopedLcAll scoped(c.lcAll);
    EXPECT_EQ(Separator(), c.separator) << "LC_ALL=" << c.lcAll;
  }
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << "the program's own C locale stays as it was";
}

TEST(UserLocale, SizeQueryAndUnknownType) {
  ScopedLcAll scoped(kCommaLocale);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 0), 2);
  char one[1] = {};
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, one, 1), 0) << "too small a buffer";
  char text[8] = {};
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x1234, text, sizeof text), 0);
}

}  // namespace
