// What the user sees, as pure arithmetic: needle angles for the engine
// readings, the ITT scale, the readout texts and where they are printed, and
// the layout constants of the panel. Shared by the panel frame and by the
// asset generator, so that the marks on a dial face and the needle pointing
// at them come from the same functions.
//
// Angles are in degrees, clockwise on screen from nine o'clock (the direction
// a needle picture points to as drawn); 360 is a full turn and angles are not
// reduced. Lengths are in the panel's eye-space units.
#pragma once

#include <optional>
#include <string>

namespace panel {

// Layout of the panel in eye space.
inline constexpr double kDialPlaneZ = -9.5;
inline constexpr double kOverlayPlaneZ = -9.0;
inline constexpr double kTextPlaneZ = -22.0;
inline constexpr double kFaceHalfSize = 1.0;
inline constexpr double kNeedleHalfSize = 0.95;
// The faces' outer rim, which the asset generator draws there.
inline constexpr double kDialRimRadius = 0.95;
inline constexpr double kGlyphSize = 0.52;
inline constexpr double kGlyphAdvance = 0.32;
// A length in the text plane looks this many times as long in the dial plane.
inline constexpr double kTextToDialScale = kDialPlaneZ / kTextPlaneZ;

// The glyph grid: 16 x 16 equal cells; a character code c from 32 on has the
// cell c - 32, counted along the rows from the top-left cell. Neighbouring
// glyphs overlap on screen, so a glyph's light pixels keep to the left
// kGlyphInkFraction of its cell.
inline constexpr int kGlyphGridCells = 16;
inline constexpr double kGlyphInkFraction = kGlyphAdvance / kGlyphSize;

struct GlyphCell {
  int column = 0;  // from the left edge of the picture
  int row = 0;     // from the top edge of the picture
};

// The cell of a character code; nothing for codes 0 to 31, which are skipped.
std::optional<GlyphCell> GlyphCellOf(unsigned char code);

enum class Column { Left, Right };  // engine 1, engine 2

// The four rows of dials, top to bottom.
enum class DialRow { Torque, Propeller, Itt, NhNl };

// Dial centre x (-1 left, +1 right) and row y, in the dial plane.
double DialCentreX(Column column);
double DialRowY(DialRow row);

// The quantities the faces are labelled in.
enum class DialScale {
  Torque,     // percent, 100 x the reading
  Propeller,  // percent, 100 x the reading
  Itt,        // degrees C, 0.357 x the reading
  Spool,      // NH and NL percent, the reading itself
};

// Shown ITT temperature (degrees C) per unit of the ITT reading.
inline constexpr double kIttShownPerReading = 0.357;

// The ITT dial's scale: shown temperature t (degrees C) to degrees before the
// offset of 325. Steps up by 2 at 400 and by 5 at 800; otherwise continuous.
// Not-a-number gives not-a-number.
double IttScale(double t);

// The shown value at the end of a dial's scale (the faces run from 0 to it).
double DialScaleTop(DialScale scale);

// Angle of the needle for a shown value v of a dial, in double precision:
// torque and propeller 2 v + 330, spool 2 v + 330, ITT 325 + IttScale(v).
double DialAngle(DialScale scale, double shown);

// Needle angles for the raw engine readings, rounded to single precision as
// the panel passes them on. The ITT scale value is rounded to single
// precision before the 325 is added.
float TorqueNeedleAngle(double reading);
float PropellerNeedleAngle(double reading);
float IttNeedleAngle(double reading);
// The ITT needle for a shown temperature t, rounded as IttNeedleAngle does.
float IttNeedleAngleAt(double t);
float SpoolNeedleAngle(double reading);  // NH and NL

// A readout: its 8-bit text and the pen position of its first glyph (the
// lower-left corner) in the text plane.
struct Readout {
  std::string text;
  float x = 0;
  float y = 0;
};

// Readouts for the raw readings. decimalSeparator is the character shown
// between the integer and the decimal digit, and the one used to read the
// text back when choosing the position. Readings that are not finite give
// texts such as "nan" or "inf" at some position of their row; the torque
// readout shows 0.0 for a reading that is negative or not a number.
Readout TorqueReadout(double reading, Column column, char decimalSeparator);
Readout PropellerReadout(double reading, Column column, char decimalSeparator);
Readout IttReadout(double reading, Column column);
// The ITT readout of a shown temperature t (IttReadout is that of 0.357 x the
// reading).
Readout IttReadoutAt(double t, Column column);
Readout NhReadout(double reading, Column column, char decimalSeparator);

// v with exactly one decimal, rounded from its exact binary value (as "%.1f"
// does), with decimalSeparator in place of the full stop; independent of the
// C locale.
std::string FormatOneDecimal(double v, char decimalSeparator);

// Pen x of a one-decimal readout in column for the shown number n (the
// readout text read back): one-digit position below 10 (also for negative
// and not-a-number n), two-digit from 10 to under 100, three-digit from 100.
double OneDecimalReadoutX(Column column, double n);

// Pen x of an ITT readout for shown temperature t: the four-digit position
// from 1000 on.
double IttReadoutX(Column column, double t);

// Pen y of the readouts of a row.
double ReadoutY(DialRow row);

}  // namespace panel
