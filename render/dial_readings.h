// What one dial shows for the engine readings: its needle angles and its
// readout, from the same functions the panel frame draws with.
#pragma once

#include <optional>

#include "render/dial_layouts.h"
#include "render/dial_limits.h"
#include "render/panel_math.h"
#include "runtime/engine_readings.h"

namespace panel {

struct DialShows {
  float needle = 0;               // degrees, as the dial drawers take it
  std::optional<float> nlNeedle;  // the NH/NL dials' second needle
  Readout readout;
};

// decimalSeparator as for the readouts (panel_math.h); itt: what the ITT
// dial shows of its reading (the panel's scale while no limits are known).
DialShows WhatDialShows(const EngineReadings& readings, Dial dial, char decimalSeparator,
                        IttUnit itt = IttUnit::PanelScale);

}  // namespace panel
