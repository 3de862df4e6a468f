// The four dial faces: graduations at the angles the panel gives the
// needles, numerals, coloured bands, legend and the readout window.
//
// Face pictures are 512 x 512 and span the face quad, so the dial centre is
// the picture centre and a face half-width is 256 pixels. Radii below are in
// face half-widths.
#pragma once

#include <string>
#include <vector>

#include "render/bmp_image.h"
#include "render/dial_marks.h"
#include "render/panel_math.h"
#include "render/texture_assets.h"
#include "tools/assets/canvas.h"
#include "tools/assets/font.h"

namespace panel::assets {

inline constexpr int kFaceSize = 512;

// Every graduation reaches from its inner radius out to kTickOuterRadius;
// between kMinorTickInnerRadius and kTickOuterRadius nothing else white is
// drawn, so a graduation can be found there by its white pixels.
inline constexpr double kTickOuterRadius = kBandOuterRadius;
inline constexpr double kMinorTickInnerRadius = 0.80;
inline constexpr double kMajorTickInnerRadius = 0.745;
inline constexpr double kBezelOuterRadius = kDialRimRadius;

struct ValueBand {
  double from;  // shown values
  double to;
  Colour colour;
};

struct LegendPart {
  std::string text;  // Latin-1
  Colour colour;
};

struct DialFace {
  TextureAsset asset;
  DialScale scale;
  DialRow row;  // where the face is drawn, for its readout window
  double top;   // the scale runs from 0 to top
  double minorStep;
  double majorStep;
  double numeralStep;
  double numeralDivisor;  // numerals show value / numeralDivisor
  std::vector<double> skippedNumerals;
  std::vector<ValueBand> bands;
  double limit;  // red limit mark
  std::vector<LegendPart> title;
  std::string unit;
  // Readouts the face must leave room for, in both columns.
  Readout (*readout)(double reading, Column column);
  std::vector<double> sampleReadings;
};

// The four faces: torque, propeller, ITT, NH/NL.
const std::vector<DialFace>& DialFaces();

// Shown values of the face's graduations, from 0 to its top; major ones
// separately.
std::vector<double> MinorGraduations(const DialFace& face);
std::vector<double> MajorGraduations(const DialFace& face);

// The dark window that the readouts of this face land in, in face
// half-widths from the dial centre, y upwards.
struct Box {
  double left;
  double bottom;
  double right;
  double top;
};
Box ReadoutWindow(const DialFace& face);

// Fixed: the face's own bands and red limit mark. Plain: neither, for dials
// that the panel draws with an aircraft's own limits.
enum class FaceMarks { Fixed, Plain };
RgbImage DrawDialFace(const DialFace& face, const Font& bold, const Font& regular,
                      FaceMarks marks = FaceMarks::Fixed);

}  // namespace panel::assets
