#include "render/panel_math.h"

#include <cmath>
#include <limits>

#include "render/decimal_text.h"

namespace panel {

namespace {

// Pen x offsets of the one-decimal readouts for one-, two- and three-digit
// integer parts; the panel was laid out with these figures.
constexpr double kLeftReadoutBase = -4.12;
constexpr double kLeftReadoutOffsets[3] = {1.38, 1.1, 0.8};
constexpr double kRightReadoutBase = 2.12;
constexpr double kRightReadoutOffsets[3] = {-0.2, -0.5, -0.8};

constexpr double kIttLeftX = -2.95;
constexpr double kIttRightX = 1.68;
constexpr double kIttFourDigitShift = 0.2;

// Reads a readout text back as a number with the same separator; not a
// number when the text is none.
double ReadBack(std::string text, char decimalSeparator) {
  for (char& c : text) {
    if (c == decimalSeparator) c = '.';
  }
  return ReadDecimal(text).value_or(std::numeric_limits<double>::quiet_NaN());
}

Readout OneDecimalReadout(double shown, Column column, DialRow row, char decimalSeparator) {
  Readout readout;
  readout.text = FormatOneDecimal(shown, decimalSeparator);
  readout.x = static_cast<float>(OneDecimalReadoutX(column, ReadBack(readout.text, decimalSeparator)));
  readout.y = static_cast<float>(ReadoutY(row));
  return readout;
}

}  // namespace

std::optional<GlyphCell> GlyphCellOf(unsigned char code) {
  if (code < 32) return std::nullopt;
  const int index = code - 32;
  return GlyphCell{index % kGlyphGridCells, index / kGlyphGridCells};
}

double DialCentreX(Column column) { return column == Column::Left ? -1.0 : 1.0; }

double DialRowY(DialRow row) {
  switch (row) {
    case DialRow::Torque: return 2.92;
    case DialRow::Propeller: return 1.0;
    case DialRow::Itt: return -0.9;
    case DialRow::NhNl: return -2.9;
  }
  return 0.0;
}

double IttScale(double t) {
  if (t <= 400) return t / 62.5 * 4.5 + 8;
  if (t < 500) return t / 62.5 * 4.5 + 10;
  if (t < 700) return 120 - (700 - t) * 0.37;
  if (t < 800) return (t - 500) / 100 * 40 + 40;
  if (t < 900) return 185 - (900 - t) * 0.2;
  if (t <= 1000) return 225 - (1000 - t) * 0.4;
  return 245 - (1200 - t) * 0.1;  // also not-a-number, which stays so
}

double DialScaleTop(DialScale scale) {
  switch (scale) {
    case DialScale::Torque:
    case DialScale::Propeller: return 120;
    case DialScale::Itt: return 1200;
    case DialScale::Spool: return 110;
  }
  return 0.0;
}

double DialAngle(DialScale scale, double shown) {
  switch (scale) {
    case DialScale::Torque:
    case DialScale::Propeller:
    case DialScale::Spool: return shown * 2 + 330;
    case DialScale::Itt: return IttScale(shown) + 325;
  }
  return 0.0;
}

float TorqueNeedleAngle(double reading) {
  return static_cast<float>(DialAngle(DialScale::Torque, reading * 100));
}

float PropellerNeedleAngle(double reading) {
  return static_cast<float>(DialAngle(DialScale::Propeller, reading * 100));
}

float IttNeedleAngle(double reading) { return IttNeedleAngleAt(reading * kIttShownPerReading); }

float IttNeedleAngleAt(double t) {
  const float scale = static_cast<float>(IttScale(t));
  return static_cast<float>(static_cast<double>(scale) + 325);
}

float SpoolNeedleAngle(double reading) {
  return static_cast<float>(DialAngle(DialScale::Spool, reading));
}

std::string FormatOneDecimal(double v, char decimalSeparator) {
  std::string text = FixedText(v, 1);
  for (char& c : text) {
    if (c == '.') c = decimalSeparator;
  }
  return text;
}

double OneDecimalReadoutX(Column column, double n) {
  const int digits = n >= 100 ? 2 : n >= 10 ? 1 : 0;
  return column == Column::Left ? kLeftReadoutBase + kLeftReadoutOffsets[digits]
                                : kRightReadoutBase + kRightReadoutOffsets[digits];
}

double IttReadoutX(Column column, double t) {
  const double x = column == Column::Left ? kIttLeftX : kIttRightX;
  return t >= 1000 ? x - kIttFourDigitShift : x;
}

double ReadoutY(DialRow row) {
  switch (row) {
    case DialRow::Torque: return 4.98;
    case DialRow::Propeller: return 0.55;
    case DialRow::Itt: return -3.85;
    case DialRow::NhNl: return -8.48;
  }
  return 0.0;
}

Readout TorqueReadout(double reading, Column column, char decimalSeparator) {
  double v = reading * 100;
  if (!(v >= 0)) v = 0;
  return OneDecimalReadout(v, column, DialRow::Torque, decimalSeparator);
}

Readout PropellerReadout(double reading, Column column, char decimalSeparator) {
  return OneDecimalReadout(reading * 100, column, DialRow::Propeller, decimalSeparator);
}

Readout NhReadout(double reading, Column column, char decimalSeparator) {
  return OneDecimalReadout(reading, column, DialRow::NhNl, decimalSeparator);
}

Readout IttReadout(double reading, Column column) { return IttReadoutAt(reading * kIttShownPerReading, column); }

Readout IttReadoutAt(double t, Column column) {
  // Whole degrees toward zero; a zero integer part is shown without sign.
  const double whole = std::trunc(t) + 0.0;
  Readout readout;
  readout.text = FixedText(whole, 0);
  readout.x = static_cast<float>(IttReadoutX(column, t));
  readout.y = static_cast<float>(ReadoutY(DialRow::Itt));
  return readout;
}

}  // namespace panel
