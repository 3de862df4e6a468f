#include "tests/support/comma_locale.h"

#include <locale.h>

namespace panel::test {

::testing::AssertionResult LocaleInstalled(const char* name) {
  if (const locale_t loaded = newlocale(LC_ALL_MASK, name, locale_t{})) {
    freelocale(loaded);
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure()
         << "the locale " << name << " is not installed on this machine (locale -a does not list it); "
         << "scripts/test makes it: its line in /etc/locale.gen, then locale-gen";
}

}  // namespace panel::test
