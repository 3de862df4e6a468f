// How a readout warns, over time: white in the normal range, amber in a
// caution range or while a time-limited range's seconds last, red past a red
// radial or once those seconds are up. A red exceedance's readout flashes
// inverse twice a second for its first kFlashSeconds, then stays red. Each
// red exceedance ends with its start, duration and peak, for the record.
//
// A pure step function: the caller keeps one LimitWatch per dial and engine,
// starting from a default one, and passes the watch back with each new value.
// Times are seconds on any steady clock; they must not go backwards.
#pragma once

#include <optional>

#include "render/dial_limits.h"

namespace panel {

inline constexpr double kFlashSeconds = 5.0;
inline constexpr double kFlashPeriod = 0.5;  // inverse for the first half of each

enum class ReadoutColour { White, Amber, Red };

struct ReadoutLook {
  ReadoutColour colour = ReadoutColour::White;
  bool inverse = false;  // dark digits on a field of the colour
  bool operator==(const ReadoutLook&) const = default;
};

// One red exceedance: when it began, how long it lasted (seconds) and its
// peak, the shown value farthest past the limit (the lowest for a low red).
struct Exceedance {
  double start = 0;
  double duration = 0;
  double peak = 0;
  bool operator==(const Exceedance&) const = default;
};

struct LimitWatch {
  BandOf band;                       // the band of the last value
  double bandSince = 0;              // when the value entered that band (and timed range)
  std::optional<Exceedance> red;     // the exceedance in progress, its duration so far
  bool low = false;                  // that exceedance is below a low red
};

struct WatchStep {
  LimitWatch watch;                 // pass this back with the next value
  ReadoutLook look;
  std::optional<Exceedance> ended;  // an exceedance that ended with this value
};

// The look of value at time now against limits, given the last watch.
WatchStep StepWatch(const LimitWatch& watch, const DialLimits& limits, double value, bool starting, double now);

// Ends the exceedance in progress at now (the aircraft changed, the feed
// stopped): what to record, if any.
std::optional<Exceedance> EndWatch(const LimitWatch& watch, double now);

}  // namespace panel
