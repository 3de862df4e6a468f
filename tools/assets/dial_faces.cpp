#include "tools/assets/dial_faces.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "tools/assets/glyph_grid.h"
#include "tools/assets/palette.h"

namespace panel::assets {

namespace {

constexpr double kBezelInnerRadius = kRadialOuterRadius;
// Numerals keep this distance from the centre to their box's outer edge.
constexpr double kNumeralOuterRadius = kMajorTickInnerRadius - 0.03;
constexpr double kNumeralSize = 0.15;
constexpr double kMinorTickWidth = 0.014;
constexpr double kMajorTickWidth = 0.024;
constexpr double kDigitHeight = 0.729;  // of the em, in the numerals' font
constexpr double kWindowMargin = 0.035;

double Radians(double degrees) { return degrees * std::numbers::pi / 180; }

// Point at radius r in the direction of a needle at angle (clockwise from
// nine o'clock), in the picture's coordinates (y downwards).
void Polar(double r, double angle, double& x, double& y) {
  x = -r * std::cos(Radians(angle));
  y = -r * std::sin(Radians(angle));
}

// cairo measures its arcs from three o'clock.
double ArcAngle(double angle) { return Radians(angle + 180); }

Readout TorqueAt(double reading, Column column) { return TorqueReadout(reading, column, '.'); }
Readout PropellerAt(double reading, Column column) {
  return PropellerReadout(reading, column, '.');
}
Readout NhAt(double reading, Column column) { return NhReadout(reading, column, '.'); }

std::vector<double> Graduations(const DialFace& face, bool major) {
  std::vector<double> values;
  const int count = static_cast<int>(std::floor(face.top / face.minorStep + 1e-9));
  for (int i = 0; i <= count; ++i) {
    const double value = i * face.minorStep;
    const bool isMajor = std::fmod(value, face.majorStep) == 0;
    if (isMajor == major) values.push_back(value);
  }
  return values;
}

void PaintBackground(cairo_t* cr) {
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);

  // Bezel: a ring lit from the upper left.
  Pattern bezel(cairo_pattern_create_linear(-0.7, -0.7, 0.7, 0.7));
  cairo_pattern_add_color_stop_rgb(bezel.get(), 0, 0.62, 0.63, 0.66);
  cairo_pattern_add_color_stop_rgb(bezel.get(), 0.5, 0.30, 0.31, 0.33);
  cairo_pattern_add_color_stop_rgb(bezel.get(), 1, 0.12, 0.12, 0.13);
  cairo_set_source(cr, bezel.get());
  cairo_arc(cr, 0, 0, kBezelOuterRadius, 0, 2 * std::numbers::pi);
  cairo_fill(cr);

  // Face: near black, a little lighter towards the centre.
  Pattern face(cairo_pattern_create_radial(0, -0.15, 0.05, 0, 0, kBezelInnerRadius));
  cairo_pattern_add_color_stop_rgb(face.get(), 0, 0.13, 0.135, 0.145);
  cairo_pattern_add_color_stop_rgb(face.get(), 1, 0.035, 0.035, 0.04);
  cairo_set_source(cr, face.get());
  cairo_arc(cr, 0, 0, kBezelInnerRadius, 0, 2 * std::numbers::pi);
  cairo_fill(cr);

  cairo_set_source_rgb(cr, 0.01, 0.01, 0.01);
  cairo_set_line_width(cr, 0.012);
  cairo_arc(cr, 0, 0, kBezelInnerRadius, 0, 2 * std::numbers::pi);
  cairo_stroke(cr);
}

void PaintBands(cairo_t* cr, const DialFace& face) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, kBandOuterRadius - kBandInnerRadius);
  const double radius = (kBandOuterRadius + kBandInnerRadius) / 2;
  for (const ValueBand& band : face.bands) {
    SetColour(cr, band.colour);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, radius, ArcAngle(DialAngle(face.scale, band.from)),
              ArcAngle(DialAngle(face.scale, band.to)));
    cairo_stroke(cr);
  }
}

void PaintTicks(cairo_t* cr, const DialFace& face, const std::vector<double>& values,
                double innerRadius, double width) {
  SetColour(cr, kMarkWhite);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, width);
  for (double value : values) {
    double x0, y0, x1, y1;
    const double angle = DialAngle(face.scale, value);
    Polar(innerRadius, angle, x0, y0);
    Polar(kTickOuterRadius, angle, x1, y1);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
  }
  cairo_stroke(cr);
}

void PaintLimit(cairo_t* cr, const DialFace& face) {
  double x0, y0, x1, y1;
  const double angle = DialAngle(face.scale, face.limit);
  Polar(kRadialInnerRadius, angle, x0, y0);
  Polar(kBezelInnerRadius, angle, x1, y1);
  SetColour(cr, kLimitRed);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_width(cr, kRadialWidth);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

std::string NumeralText(double value) {
  return std::to_string(static_cast<long>(std::lround(value)));
}

void PaintNumerals(cairo_t* cr, const DialFace& face, const Font& bold) {
  SetColour(cr, kMarkWhite);
  const int count = static_cast<int>(std::floor(face.top / face.numeralStep + 1e-9));
  for (int i = 0; i <= count; ++i) {
    const double value = i * face.numeralStep;
    if (std::find(face.skippedNumerals.begin(), face.skippedNumerals.end(), value) !=
        face.skippedNumerals.end()) {
      continue;
    }
    const std::string text = NumeralText(value / face.numeralDivisor);
    const double angle = DialAngle(face.scale, value);
    // How far the numeral's box reaches towards the graduations.
    const double reach = std::abs(std::cos(Radians(angle))) * bold.Width(text) * kNumeralSize / 2 +
                         std::abs(std::sin(Radians(angle))) * kDigitHeight * kNumeralSize / 2;
    double x, y;
    Polar(kNumeralOuterRadius - reach, angle, x, y);
    bold.AddCentredText(cr, text, x, y + kDigitHeight * kNumeralSize / 2, kNumeralSize);
  }
  cairo_fill(cr);
}

void PaintLegend(cairo_t* cr, const DialFace& face, const Font& bold, const Font& regular) {
  constexpr double kTitleSize = 0.125;
  constexpr double kUnitSize = 0.1;
  double width = 0;
  for (const LegendPart& part : face.title) width += bold.Width(part.text) * kTitleSize;
  double x = -width / 2;
  for (const LegendPart& part : face.title) {
    SetColour(cr, part.colour);
    bold.AddText(cr, part.text, x, -0.30, kTitleSize);
    cairo_fill(cr);
    x += bold.Width(part.text) * kTitleSize;
  }
  SetColour(cr, kLegendGrey);
  regular.AddCentredText(cr, face.unit, 0, -0.16, kUnitSize);
  cairo_fill(cr);
}

void AddRoundedBox(cairo_t* cr, double left, double top, double right, double bottom,
                   double radius) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, right - radius, top + radius, radius, -std::numbers::pi / 2, 0);
  cairo_arc(cr, right - radius, bottom - radius, radius, 0, std::numbers::pi / 2);
  cairo_arc(cr, left + radius, bottom - radius, radius, std::numbers::pi / 2, std::numbers::pi);
  cairo_arc(cr, left + radius, top + radius, radius, std::numbers::pi, 3 * std::numbers::pi / 2);
  cairo_close_path(cr);
}

void PaintReadoutWindow(cairo_t* cr, const DialFace& face) {
  const Box box = ReadoutWindow(face);
  // The picture's y grows downwards.
  AddRoundedBox(cr, box.left, -box.top, box.right, -box.bottom, 0.04);
  cairo_set_source_rgb(cr, 0.0, 0.0, 0.0);
  cairo_fill_preserve(cr);
  cairo_set_source_rgb(cr, 0.36, 0.37, 0.40);
  cairo_set_line_width(cr, 0.014);
  cairo_stroke(cr);
}

}  // namespace

const std::vector<DialFace>& DialFaces() {
  static const std::vector<DialFace> faces = {
      {TextureAsset::TorqueFace, DialScale::Torque, DialRow::Torque, DialScaleTop(DialScale::Torque), 5, 10, 20, 1, {},
       {{0, 100, kNormalGreen}, {100, 106, kCautionAmber}}, 106,
       {{"TORQUE", kMarkWhite}}, "%", TorqueAt, {0, 0.5, 1.2}},
      {TextureAsset::PropellerFace, DialScale::Propeller, DialRow::Propeller, DialScaleTop(DialScale::Propeller), 5, 10, 20, 1,
       {}, {{70, 100, kNormalGreen}, {100, 104, kCautionAmber}}, 104,
       {{"PROP", kMarkWhite}}, "RPM %", PropellerAt, {-0.099, 0, 0.5, 1.2}},
      {TextureAsset::IttFace, DialScale::Itt, DialRow::Itt, DialScaleTop(DialScale::Itt), 50, 100, 100, 100,
       {100, 300, 400, 1100},
       {{400, 800, kNormalGreen}, {800, 950, kCautionAmber}}, 950,
       {{"ITT", kMarkWhite}}, "\xB0" "C \xD7" "100", IttReadout,
       {0, 999 / kIttShownPerReading, 1200 / kIttShownPerReading}},
      {TextureAsset::NhNlFace, DialScale::Spool, DialRow::NhNl, DialScaleTop(DialScale::Spool), 5, 10, 20, 1, {},
       {{62, 100, kNormalGreen}, {100, 103, kCautionAmber}}, 103,
       {{"NH", kMarkWhite}, {" \xB7 ", kLegendGrey}, {"NL", kNlCyan}}, "%", NhAt,
       {-9.9, 0, 50, 110}},
  };
  return faces;
}

std::vector<double> MinorGraduations(const DialFace& face) { return Graduations(face, false); }
std::vector<double> MajorGraduations(const DialFace& face) { return Graduations(face, true); }

Box ReadoutWindow(const DialFace& face) {
  const double k = kTextToDialScale;
  Box box{1, 1, -1, -1};
  for (Column column : {Column::Left, Column::Right}) {
    for (double reading : face.sampleReadings) {
      const Readout readout = face.readout(reading, column);
      const double x = readout.x * k - DialCentreX(column);
      const double y = readout.y * k - DialRowY(face.row);
      const double glyphs = static_cast<double>(readout.text.size());
      box.left = std::min(box.left, x + k * kGlyphSize * kDigitBox.left);
      box.right = std::max(box.right, x + k * (kGlyphAdvance * (glyphs - 1) +
                                               kGlyphSize * kDigitBox.right));
      box.bottom = std::min(box.bottom, y + k * kGlyphSize * (1 - kDigitBox.bottom));
      box.top = std::max(box.top, y + k * kGlyphSize * (1 - kDigitBox.top));
    }
  }
  return {box.left - kWindowMargin, box.bottom - kWindowMargin, box.right + kWindowMargin,
          box.top + kWindowMargin};
}

RgbImage DrawDialFace(const DialFace& face, const Font& bold, const Font& regular, FaceMarks marks) {
  Surface surface = NewSurface(kFaceSize, kFaceSize);
  Context context = NewCentredContext(surface.get(), kFaceHalfSize);
  cairo_t* cr = context.get();
  PaintBackground(cr);
  if (marks == FaceMarks::Fixed) PaintBands(cr, face);
  PaintTicks(cr, face, MinorGraduations(face), kMinorTickInnerRadius, kMinorTickWidth);
  PaintTicks(cr, face, MajorGraduations(face), kMajorTickInnerRadius, kMajorTickWidth);
  if (marks == FaceMarks::Fixed) PaintLimit(cr, face);
  PaintNumerals(cr, face, bold);
  PaintLegend(cr, face, bold, regular);
  PaintReadoutWindow(cr, face);
  return ToRgbImage(surface.get());
}

}  // namespace panel::assets
