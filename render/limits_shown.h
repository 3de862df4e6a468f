// What a frame shows of an aircraft's limits: the limits, each row's marks
// (worked out once, when the limits change) and each readout's look. The
// watch keeps the readouts' time state from frame to frame. Pure; no GL.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "render/dial_layouts.h"
#include "render/dial_limits.h"
#include "render/limit_watch.h"

namespace panel {

struct LimitsShown {
  AircraftLimits limits;
  std::array<LimitMarks, 4> marks;              // by DialRow
  std::array<ReadoutLook, kDialCount> looks{};  // by Dial
};

LimitsShown ShowLimits(const AircraftLimits& limits);

// An exceedance that ended, with the dial it was on.
struct DialExceedance {
  Dial dial = Dial::Torque1;
  Exceedance exceedance;
};

// One watch per dial (the NH/NL dials watch NH). Times in seconds on a
// steady clock, never going backwards.
class PanelLimitWatch {
 public:
  // The limits shown from now on; nothing: none known. A change ends every
  // exceedance in progress at now, with the old limits (returned).
  std::vector<DialExceedance> SetLimits(const std::optional<AircraftLimits>& limits, double now);

  // The readouts' looks for these readings at now; appends every exceedance
  // that ended to ended. Nothing while no limits are known.
  const LimitsShown* Step(const EngineReadings& readings, double now, std::vector<DialExceedance>& ended);

  const LimitsShown* Shown() const { return shown_ ? &*shown_ : nullptr; }

 private:
  std::optional<LimitsShown> shown_;
  std::array<LimitWatch, kDialCount> watches_{};
};

}  // namespace panel
