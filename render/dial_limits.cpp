#include "render/dial_limits.h"

#include <algorithm>

namespace panel {

namespace {

constexpr double kRankineAtZeroCelsius = 491.67;
constexpr double kRankinePerCelsius = 1.8;

bool Holds(const ValueRange& range, double v) { return range.from <= v && v <= range.to; }

// Above from, up to to: the lower end belongs to the range below.
bool HoldsAbove(const ValueRange& range, double v) { return range.from < v && v <= range.to; }

double OnScale(DialScale scale, double shown) {
  return DialAngle(scale, std::clamp(shown, 0.0, DialScaleTop(scale)));
}

void AddArc(LimitMarks& marks, DialScale scale, const ValueRange& range, MarkColour colour) {
  const double from = OnScale(scale, range.from), to = OnScale(scale, range.to);
  if (from < to) marks.arcs.push_back({from, to, colour});
}

}  // namespace

bool DialLimits::Known() const {
  return green || caution || red || redLow || !timed.empty() || start;
}

double IttShown(double reading, IttUnit unit) {
  return unit == IttUnit::Celsius ? (reading - kRankineAtZeroCelsius) / kRankinePerCelsius
                                  : reading * kIttShownPerReading;
}

double ShownValue(const EngineReadings& r, Dial dial, IttUnit unit) {
  const bool left = ColumnOf(dial) == Column::Left;
  switch (RowOf(dial)) {
    case DialRow::Torque: return (left ? r.Torque1 : r.Torque2) * 100;
    case DialRow::Propeller: return (left ? r.PropRPM1 : r.PropRPM2) * 100;
    case DialRow::Itt: return IttShown(left ? r.ITT1 : r.ITT2, unit);
    case DialRow::NhNl: return left ? r.NH1 : r.NH2;
  }
  return 0.0;
}

BandOf ClassifyValue(const DialLimits& limits, double value, bool starting) {
  if (limits.redLow && value < *limits.redLow) return {Band::Red};
  if (starting && limits.start && limits.red && value > *limits.red) {
    if (value <= limits.start->peak) return {Band::Timed, static_cast<int>(limits.timed.size())};
    return {Band::Red};
  }
  for (std::size_t i = 0; i < limits.timed.size(); ++i) {
    if (HoldsAbove(limits.timed[i].range, value)) return {Band::Timed, static_cast<int>(i)};
  }
  if (limits.red && value > *limits.red) return {Band::Red};
  if (limits.green && Holds(*limits.green, value)) return {Band::Normal};
  if (limits.caution && Holds(*limits.caution, value)) return {Band::Caution};
  return {Band::Normal};
}

bool EngineStarting(const AircraftLimits& limits, double nh) {
  const std::optional<ValueRange>& green = limits.Of(DialRow::NhNl).green;
  return green && nh > 0 && nh < green->from;
}

LimitMarks MarksOf(DialScale scale, const DialLimits& limits) {
  LimitMarks marks;
  if (limits.green) AddArc(marks, scale, *limits.green, MarkColour::Green);
  if (limits.caution) AddArc(marks, scale, *limits.caution, MarkColour::Amber);
  for (const TimedRange& timed : limits.timed) AddArc(marks, scale, timed.range, MarkColour::Amber);
  for (const std::optional<double>& red : {limits.redLow, limits.red}) {
    if (red) marks.radials.push_back({OnScale(scale, *red), false});
  }
  if (limits.start) marks.radials.push_back({OnScale(scale, limits.start->peak), true});
  return marks;
}

DialScale ScaleOf(DialRow row) {
  switch (row) {
    case DialRow::Torque: return DialScale::Torque;
    case DialRow::Propeller: return DialScale::Propeller;
    case DialRow::Itt: return DialScale::Itt;
    case DialRow::NhNl: return DialScale::Spool;
  }
  return DialScale::Torque;
}

}  // namespace panel
