#include "render/panel_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace panel::test {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

struct ScaleCase {
  double t;
  double expected;
};

TEST(IttScaleTest, FollowsEachRangeWithItsBoundaries) {
  const ScaleCase cases[] = {
      {0, 8},        {-62.5, 3.5},   {400, 36.8},    {400.0001, 38.8000072}, {499.999, 45.999928},
      {500, 46},     {600, 83},      {699.999, 119.99963}, {700, 120},     {750, 140},
      {799.999, 159.9996}, {800, 165}, {850, 175},   {900, 185},             {950, 205},
      {1000, 225},   {1000.001, 225.0001}, {1100, 235}, {1200, 245},        {1300, 255},
  };
  for (const ScaleCase& c : cases) {
    EXPECT_NEAR(IttScale(c.t), c.expected, 1e-6) << "t = " << c.t;
  }
  EXPECT_TRUE(std::isnan(IttScale(kNaN)));
}

TEST(NeedleAngleTest, TurnsTheNeedlesAsThePanelDoes) {
  EXPECT_FLOAT_EQ(TorqueNeedleAngle(0.853), 500.6f);
  EXPECT_FLOAT_EQ(TorqueNeedleAngle(-0.01), 328.0f);
  EXPECT_FLOAT_EQ(TorqueNeedleAngle(0), 330.0f);
  EXPECT_FLOAT_EQ(PropellerNeedleAngle(1.0), 530.0f);
  EXPECT_FLOAT_EQ(SpoolNeedleAngle(99.96), 529.92f);
  EXPECT_FLOAT_EQ(SpoolNeedleAngle(0), 330.0f);
  EXPECT_FLOAT_EQ(IttNeedleAngle(0), 333.0f);
  // The scale value is rounded to single precision before 325 is added.
  const double reading = 734.6 / 0.357;
  EXPECT_EQ(IttNeedleAngle(reading),
            static_cast<float>(static_cast<double>(static_cast<float>(IttScale(reading * 0.357))) +
                               325));
  // Either side of the step at 400.
  EXPECT_NEAR(IttNeedleAngle(399.0 / 0.357), 325 + 399 / 62.5 * 4.5 + 8, 1e-4);
  EXPECT_NEAR(IttNeedleAngle(401.0 / 0.357), 325 + 401 / 62.5 * 4.5 + 10, 1e-4);
}

TEST(DialAngleTest, FaceScalesMatchTheNeedles) {
  EXPECT_DOUBLE_EQ(DialAngle(DialScale::Torque, 120), 570);
  EXPECT_DOUBLE_EQ(DialAngle(DialScale::Propeller, 60), 450);
  EXPECT_DOUBLE_EQ(DialAngle(DialScale::Spool, 110), 550);
  EXPECT_DOUBLE_EQ(DialAngle(DialScale::Itt, 400), 361.8);
  EXPECT_DOUBLE_EQ(DialAngle(DialScale::Itt, 1200), 570);
  EXPECT_EQ(TorqueNeedleAngle(0.853), static_cast<float>(DialAngle(DialScale::Torque, 85.3)));
}

struct ReadoutCase {
  const char* what;
  Readout actual;
  std::string text;
  float x;
  float y;
};

TEST(ReadoutTest, TextAndPositionPerRowAndColumn) {
  const ReadoutCase cases[] = {
      {"torque 0.853 left", TorqueReadout(0.853, Column::Left, '.'), "85.3", -3.02f, 4.98f},
      {"torque rounds up to two digits", TorqueReadout(0.0996, Column::Left, '.'), "10.0", -3.02f,
       4.98f},
      {"negative torque shows zero", TorqueReadout(-0.01, Column::Right, '.'), "0.0", 1.92f, 4.98f},
      {"torque not a number", TorqueReadout(kNaN, Column::Left, '.'), "0.0", -2.74f, 4.98f},
      {"torque three digits", TorqueReadout(1.2, Column::Right, '.'), "120.0", 1.32f, 4.98f},
      {"propeller 1.0 right", PropellerReadout(1.0, Column::Right, '.'), "100.0", 1.32f, 0.55f},
      {"negative propeller keeps its sign", PropellerReadout(-0.05, Column::Left, '.'), "-5.0",
       -2.74f, 0.55f},
      {"NH rounds up to three digits", NhReadout(99.96, Column::Left, '.'), "100.0", -3.32f,
       -8.48f},
      {"NH one digit right", NhReadout(5.25, Column::Right, '.'), "5.2", 1.92f, -8.48f},
      {"comma separator", TorqueReadout(0.853, Column::Right, ','), "85,3", 1.62f, 4.98f},
      {"comma read back for the position", NhReadout(100.04, Column::Right, ','), "100,0", 1.32f,
       -8.48f},
      {"ITT zero", IttReadout(0, Column::Left), "0", -2.95f, -3.85f},
      {"ITT truncates", IttReadout(734.6 / 0.357, Column::Right), "734", 1.68f, -3.85f},
      {"ITT 999.9", IttReadout(999.9 / 0.357, Column::Left), "999", -2.95f, -3.85f},
      {"ITT four digits", IttReadout(1000.0 / 0.357, Column::Left), "1000", -3.15f, -3.85f},
      {"ITT four digits right", IttReadout(1000.0 / 0.357, Column::Right), "1000", 1.48f, -3.85f},
      {"ITT small negative shows 0", IttReadout(-0.5, Column::Left), "0", -2.95f, -3.85f},
      {"ITT negative", IttReadout(-50.5 / 0.357, Column::Left), "-50", -2.95f, -3.85f},
  };
  for (const ReadoutCase& c : cases) {
    EXPECT_EQ(c.actual.text, c.text) << c.what;
    EXPECT_FLOAT_EQ(c.actual.x, c.x) << c.what;
    EXPECT_FLOAT_EQ(c.actual.y, c.y) << c.what;
  }
}

TEST(ReadoutTest, OneDecimalFormatRoundsTheExactValue) {
  // 0.25 and 0.35 are exact and inexact in binary: "%.1f" gives 0.2 and 0.3.
  EXPECT_EQ(FormatOneDecimal(0.25, '.'), "0.2");
  EXPECT_EQ(FormatOneDecimal(0.35, '.'), "0.3");
  EXPECT_EQ(FormatOneDecimal(-0.04, '.'), "-0.0");
  EXPECT_EQ(FormatOneDecimal(1e20, ','), "100000000000000000000,0");
  EXPECT_EQ(FormatOneDecimal(std::numeric_limits<double>::max(), '.').size(), 311u);
}

TEST(ReadoutTest, NonFiniteReadingsGiveTextWithoutFailing) {
  EXPECT_EQ(PropellerReadout(kNaN, Column::Left, '.').text.find("nan") != std::string::npos, true);
  const Readout infinite = NhReadout(std::numeric_limits<double>::infinity(), Column::Left, '.');
  EXPECT_EQ(infinite.text, "inf");
  EXPECT_FLOAT_EQ(infinite.x, -3.32f);
  EXPECT_EQ(IttReadout(1e300, Column::Left).text.size(), 300u);  // 3.57e299
}

TEST(GlyphCellTest, CodesFillTheGridRowByRowFromTheTop) {
  struct Case {
    unsigned char code;
    int column;
    int row;
  };
  const Case cases[] = {{' ', 0, 0}, {'/', 15, 0}, {'0', 0, 1}, {'9', 9, 1}, {'.', 14, 0},
                        {',', 12, 0}, {'-', 13, 0}, {128, 0, 6}, {255, 15, 13}};
  for (const Case& c : cases) {
    const auto cell = GlyphCellOf(c.code);
    ASSERT_TRUE(cell.has_value()) << int{c.code};
    EXPECT_EQ(cell->column, c.column) << int{c.code};
    EXPECT_EQ(cell->row, c.row) << int{c.code};
  }
  EXPECT_FALSE(GlyphCellOf(31).has_value());
  EXPECT_FALSE(GlyphCellOf(0).has_value());
}

TEST(LayoutTest, ReadoutsSitNearTheBottomOfTheirDials) {
  // Text-plane lengths shrink by 9.5/22 in the dial plane: every readout
  // lands 0.76 to 0.77 dial units below its dial centre.
  for (DialRow row : {DialRow::Torque, DialRow::Propeller, DialRow::Itt, DialRow::NhNl}) {
    const double below = DialRowY(row) - ReadoutY(row) * kTextToDialScale;
    EXPECT_NEAR(below, 0.765, 0.006) << static_cast<int>(row);
  }
}

}  // namespace
}  // namespace panel::test
