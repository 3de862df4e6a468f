// An aircraft's engine limits and where they stand on the dials: per dial a
// green range, a caution range, a red radial (and a low red), time-limited
// ranges and, on the ITT dial, the start limit. Values are in the unit each
// dial shows (torque and propeller percent, ITT degrees C as that dial shows
// them, NH percent). Pure functions; no GL.
//
// With no limits known the panel is drawn exactly as without this file: the
// caller keeps its limits in a std::optional<AircraftLimits> and passes
// nothing on while it is empty.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "render/dial_layouts.h"
#include "render/panel_math.h"
#include "runtime/engine_readings.h"

namespace panel {

// from < to; a value v lies in the range when from <= v <= to.
struct ValueRange {
  double from = 0;
  double to = 0;
  bool operator==(const ValueRange&) const = default;
};

// Values above from and up to to are allowed for seconds at a time.
struct TimedRange {
  ValueRange range;
  double seconds = 0;
  bool operator==(const TimedRange&) const = default;
};

// While an engine starts, ITT above the red radial up to peak is allowed for
// seconds.
struct StartLimit {
  double peak = 0;
  double seconds = 0;
  bool operator==(const StartLimit&) const = default;
};

struct DialLimits {
  std::optional<ValueRange> green;
  std::optional<ValueRange> caution;
  std::optional<double> red;     // highest value allowed without a time limit
  std::optional<double> redLow;  // lowest value allowed
  std::vector<TimedRange> timed;
  std::optional<StartLimit> start;  // ITT only
  bool operator==(const DialLimits&) const = default;
  bool Known() const;  // anything at all given
};

// What the ITT dial shows of the ITT reading (degrees Rankine).
enum class IttUnit {
  PanelScale,  // 0.357 x the reading, the panel's scale without limits
  Celsius,     // (reading - 491.67) / 1.8
};

struct AircraftLimits {
  std::array<DialLimits, 4> rows;  // by DialRow; the NH/NL dial's are NH's
  IttUnit ittUnit = IttUnit::Celsius;
  bool operator==(const AircraftLimits&) const = default;
  const DialLimits& Of(DialRow row) const { return rows[static_cast<int>(row)]; }
  DialLimits& Of(DialRow row) { return rows[static_cast<int>(row)]; }
};

// The ITT dial's shown temperature for a reading.
double IttShown(double reading, IttUnit unit);

// The value a limit is compared with: what the dial shows (torque and
// propeller 100 x the reading, ITT in unit, NH itself).
double ShownValue(const EngineReadings& readings, Dial dial, IttUnit unit);

// Where a reading stands against a dial's limits, before time counts.
enum class Band {
  Normal,   // white: green, or no range given for it
  Caution,  // amber
  Timed,    // in a time-limited range (or the start limit while starting)
  Red,      // past a red radial or the start limit
};

struct BandOf {
  Band band = Band::Normal;
  int timed = -1;  // index into timed, or timed.size() for the start limit
};

// starting: the engine is being started (see EngineStarting). A timed range
// holds values above its from, up to its to; it is checked before the red
// radial so that a transient range may lie above it. Not-a-number is Normal.
BandOf ClassifyValue(const DialLimits& limits, double value, bool starting);

// An engine is starting while NH is above 0 and below NH's green range.
// Never when no NH green range is known.
bool EngineStarting(const AircraftLimits& limits, double nh);

// The marks a dial carries for its limits, as angles on that dial's scale
// (DialAngle), each value first held to the scale's own 0 to top.
enum class MarkColour { Green, Amber, Red };
struct LimitArc {
  double from = 0;  // degrees, from < to
  double to = 0;
  MarkColour colour = MarkColour::Green;
  bool operator==(const LimitArc&) const = default;
};
struct LimitRadial {
  double angle = 0;
  bool start = false;  // the start limit: a short mark beyond the scale
  bool operator==(const LimitRadial&) const = default;
};
struct LimitMarks {
  std::vector<LimitArc> arcs;        // drawing order: green, caution, timed
  std::vector<LimitRadial> radials;  // red radials and the start limit
  bool operator==(const LimitMarks&) const = default;
};
LimitMarks MarksOf(DialScale scale, const DialLimits& limits);

// The dial's scale for a row (the NH/NL dial's is Spool).
DialScale ScaleOf(DialRow row);

}  // namespace panel
