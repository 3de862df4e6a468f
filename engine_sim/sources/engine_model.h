// The engine model behind engine-sim: two turboprops running a repeatable
// scenario, as pure arithmetic of time. One round: engine 1 then engine 2
// started (with the ITT peak of a start), idle and taxi, take-off power,
// climb, cruise, descent, shutdown; then round again.
//
// Values are the raw units the panel expects: torque and propeller speed as
// fractions of 100 % (1.0 = 100 %), ITT in raw units that the panel shows
// multiplied by 0.357 (degrees C), NH and NL in percent. Every value stays
// within its dial's range (torque and propeller 0 to 1.2, shown ITT 0 to
// 1200 degrees C, NH and NL 0 to 120 %) and is continuous in time.
#pragma once

#include "runtime/engine_readings.h"

namespace engine_sim {

// Length of one round of the scenario, in seconds at speed 1.
inline constexpr double kScenarioRoundSeconds = 180.0;

// The readings at `seconds` since the scenario started (any value >= 0; the
// scenario repeats every kScenarioRoundSeconds). Negative times count as 0,
// and so do times that are not finite.
panel::EngineReadings ScenarioReadings(double seconds);

}  // namespace engine_sim
