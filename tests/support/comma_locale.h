// The locale the comma-separator tests set: one whose decimal separator is a
// comma. Linux hosts only (the C library's locales).
#pragma once

#include <gtest/gtest.h>

namespace panel::test {

inline constexpr const char* kCommaLocale = "de_DE.UTF-8";

// Success when the C library can load the locale named; otherwise a failure
// that names it and says how to make it, so that a missing locale never shows
// up as a separator mismatch. Use as ASSERT_TRUE(LocaleInstalled(name)).
::testing::AssertionResult LocaleInstalled(const char* name);

}  // namespace panel::test
