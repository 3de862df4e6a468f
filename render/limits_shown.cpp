#include "render/limits_shown.h"

namespace panel {

namespace {

constexpr std::array<Dial, kDialCount> kDials{Dial::Torque1, Dial::Torque2, Dial::Propeller1, Dial::Propeller2,
                                             Dial::Itt1,    Dial::Itt2,    Dial::NhNl1,      Dial::NhNl2};

}  // namespace

LimitsShown ShowLimits(const AircraftLimits& limits) {
  LimitsShown shown;
  shown.limits = limits;
  for (DialRow row : {DialRow::Torque, DialRow::Propeller, DialRow::Itt, DialRow::NhNl}) {
    shown.marks[static_cast<int>(row)] = MarksOf(ScaleOf(row), limits.Of(row));
  }
  return shown;
}

std::vector<DialExceedance> PanelLimitWatch::SetLimits(const std::optional<AircraftLimits>& limits, double now) {
  std::vector<DialExceedance> ended;
  if (shown_ && limits && shown_->limits == *limits) return ended;
  for (Dial dial : kDials) {
    if (auto exceedance = EndWatch(watches_[static_cast<int>(dial)], now)) ended.push_back({dial, *exceedance});
  }
  watches_ = {};
  shown_.reset();
  if (limits) shown_ = ShowLimits(*limits);
  return ended;
}

const LimitsShown* PanelLimitWatch::Step(const EngineReadings& r, double now, std::vector<DialExceedance>& ended) {
  if (!shown_) return nullptr;
  const AircraftLimits& limits = shown_->limits;
  for (Dial dial : kDials) {
    const bool left = ColumnOf(dial) == Column::Left;
    const bool starting = EngineStarting(limits, left ? r.NH1 : r.NH2);
    const auto i = static_cast<int>(dial);
    const WatchStep step =
        StepWatch(watches_[i], limits.Of(RowOf(dial)), ShownValue(r, dial, limits.ittUnit), starting, now);
    watches_[i] = step.watch;
    shown_->looks[i] = step.look;
    if (step.ended) ended.push_back({dial, *step.ended});
  }
  return &*shown_;
}

}  // namespace panel
