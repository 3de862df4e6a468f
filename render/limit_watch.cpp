#include "render/limit_watch.h"

#include <algorithm>
#include <cmath>

namespace panel {

namespace {

double SecondsAllowed(const DialLimits& limits, int timed) {
  return timed < static_cast<int>(limits.timed.size()) ? limits.timed[timed].seconds : limits.start->seconds;
}

bool BelowLowRed(const DialLimits& limits, double value) { return limits.redLow && value < *limits.redLow; }

}  // namespace

WatchStep StepWatch(const LimitWatch& last, const DialLimits& limits, double value, bool starting, double now) {
  WatchStep step;
  LimitWatch& watch = step.watch;
  const BandOf band = ClassifyValue(limits, value, starting);
  const bool sameBand = band.band == last.band.band && band.timed == last.band.timed;
  watch.band = band;
  watch.bandSince = sameBand ? last.bandSince : now;

  bool red = band.band == Band::Red;
  if (band.band == Band::Timed) {
    red = now - watch.bandSince > SecondsAllowed(limits, band.timed);
    step.look.colour = red ? ReadoutColour::Red : ReadoutColour::Amber;
  } else if (band.band == Band::Caution) {
    step.look.colour = ReadoutColour::Amber;
  }

  if (red) {
    step.look.colour = ReadoutColour::Red;
    const bool low = BelowLowRed(limits, value);
    if (last.red && last.low == low) {
      watch.red = last.red;
      watch.low = low;
      watch.red->peak = low ? std::min(watch.red->peak, value) : std::max(watch.red->peak, value);
    } else {
      step.ended = EndWatch(last, now);
      watch.red = Exceedance{now, 0, value};
      watch.low = low;
    }
    watch.red->duration = now - watch.red->start;
    const double into = watch.red->duration;
    step.look.inverse = into < kFlashSeconds && std::fmod(into, kFlashPeriod) < kFlashPeriod / 2;
  } else {
    step.ended = EndWatch(last, now);
  }
  return step;
}

std::optional<Exceedance> EndWatch(const LimitWatch& watch, double now) {
  if (!watch.red) return std::nullopt;
  Exceedance ended = *watch.red;
  ended.duration = now - ended.start;
  return ended;
}

}  // namespace panel
