// The readouts' decimal texts. Built twice: in panel-tests with the native
// <charconv> conversions and as decimal-text-stdio-tests with the C library's
// ones that the web page uses, so both must give these very texts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "render/decimal_text.h"

namespace panel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct FixedCase {
  double value;
  int decimals;
  const char* text;
};

TEST(DecimalTextTest, FixedTextRoundsTheExactValueTiesToEven) {
  const FixedCase cases[] = {
      {0.0, 1, "0.0"},       {85.3, 1, "85.3"},     {96.5, 1, "96.5"},     {0.25, 1, "0.2"},
      {0.75, 1, "0.8"},      {0.35, 1, "0.3"},      {0.05, 1, "0.1"},      {99.95, 1, "100.0"},
      {-0.04, 1, "-0.0"},    {-0.0, 1, "-0.0"},     {-12.25, 1, "-12.2"},  {2.5, 0, "2"},
      {3.5, 0, "4"},         {714.0, 0, "714"},     {1e20, 1, "100000000000000000000.0"},
      {kInf, 1, "inf"},      {-kInf, 0, "-inf"},    {kNaN, 1, "nan"},      {-kNaN, 1, "-nan"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FixedText(c.value, c.decimals), c.text) << c.value << " with " << c.decimals << " decimals";
  }
  EXPECT_EQ(FixedText(std::numeric_limits<double>::max(), 1).size(), 311u);
}

struct ReadCase {
  const char* text;
  std::optional<double> value;
};

TEST(DecimalTextTest, ReadDecimalTakesOnlyAWholeNumber) {
  const ReadCase cases[] = {
      {"12.5", 12.5}, {"-3", -3.0},    {"1e5", 1e5},           {"0.1", 0.1},          {"100.0", 100.0},
      {"inf", kInf},  {"-inf", -kInf}, {"", std::nullopt},     {"+1", std::nullopt},  {" 1", std::nullopt},
      {"1 ", std::nullopt}, {"12,5", std::nullopt}, {"0x10", std::nullopt}, {"abc", std::nullopt},
      {"-", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ReadDecimal(c.text), c.value) << '"' << c.text << '"';
  }
  const auto nan = ReadDecimal("nan");
  ASSERT_TRUE(nan.has_value());
  EXPECT_TRUE(std::isnan(*nan));
}

}  // namespace
}  // namespace panel
