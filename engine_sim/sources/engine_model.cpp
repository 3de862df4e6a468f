#include "engine_sim/sources/engine_model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <span>

#include "render/panel_math.h"

namespace engine_sim {
namespace {

enum Channel { kTorque, kProp, kItt, kNh, kNl, kChannels };

// One engine's values at a moment of the round: torque and propeller speed
// as fractions, ITT as shown (degrees C), NH and NL in percent.
struct Keyframe {
  double time;  // seconds into the round
  std::array<double, kChannels> value;
};

// Engine 1 is started first and shut down last. A start: NH winds up, the
// light-off makes ITT overshoot, then the propeller and NL follow while ITT
// falls back to idle.
constexpr Keyframe kEngine1[] = {
    // time    torque  prop  ITT  NH    NL
    {0,   {0,    0,    0,   0,    0}},
    {2,   {0,    0,    0,   0,    0}},    // starter engaged
    {6,   {0,    0.01, 250, 22,   2}},    // light-off
    {10,  {0.02, 0.08, 810, 45,   10}},   // start ITT peak
    {16,  {0.07, 0.52, 600, 63,   48}},   // accelerating to idle
    {21,  {0.08, 0.62, 545, 65,   60}},   // ground idle
    {44,  {0.08, 0.62, 545, 65,   60}},   // taxi out
    {50,  {0.22, 0.74, 600, 73,   73}},
    {58,  {0.22, 0.74, 600, 73,   73}},   // lined up: take-off power
    {66,  {0.99, 1.00, 790, 98.5, 100}},
    {82,  {0.99, 1.00, 785, 98.5, 100}},  // climb power
    {90,  {0.86, 0.96, 740, 95,   96}},
    {108, {0.86, 0.96, 735, 95,   96}},   // cruise
    {116, {0.72, 0.90, 690, 91,   90}},
    {136, {0.72, 0.90, 690, 91,   90}},   // descent
    {144, {0.34, 0.84, 590, 79,   84}},
    {154, {0.34, 0.84, 585, 79,   84}},   // landing, ground idle
    {160, {0.08, 0.62, 540, 65,   60}},
    {164, {0.08, 0.62, 540, 65,   60}},   // fuel off
    {168, {0.02, 0.22, 320, 30,   22}},
    {173, {0,    0.03, 120, 6,    4}},
    {177, {0,    0,    50,  0,    0}},    // stopped, turbine cooling
    {180, {0,    0,    0,   0,    0}},
};

// Engine 2 starts once engine 1 idles and is shut down first, during the
// taxi in; it runs a little cooler and gives a little less torque.
constexpr Keyframe kEngine2[] = {
    // time    torque  prop  ITT  NH    NL
    {0,   {0,    0,    0,   0,    0}},
    {20,  {0,    0,    0,   0,    0}},    // starter engaged
    {24,  {0,    0.01, 240, 21,   2}},    // light-off
    {28,  {0.02, 0.07, 780, 44,   9}},    // start ITT peak
    {34,  {0.06, 0.50, 610, 62,   46}},   // accelerating to idle
    {39,  {0.08, 0.61, 555, 64.5, 59}},   // ground idle
    {44,  {0.08, 0.61, 555, 64.5, 59}},   // taxi out
    {50,  {0.21, 0.73, 605, 72.5, 72}},
    {58,  {0.21, 0.73, 605, 72.5, 72}},   // lined up: take-off power
    {66,  {0.97, 1.00, 770, 97.8, 100}},
    {82,  {0.97, 1.00, 765, 97.8, 100}},  // climb power
    {90,  {0.85, 0.96, 725, 94.5, 96}},
    {108, {0.85, 0.96, 720, 94.5, 96}},   // cruise
    {116, {0.71, 0.90, 675, 90.5, 90}},
    {136, {0.71, 0.90, 675, 90.5, 90}},   // descent
    {144, {0.33, 0.84, 580, 78.5, 84}},
    {154, {0.33, 0.84, 575, 78.5, 84}},   // landing, ground idle
    {158, {0.08, 0.61, 550, 64.5, 59}},
    {160, {0.08, 0.61, 550, 64.5, 59}},   // fuel off
    {164, {0.02, 0.20, 310, 29,   21}},
    {169, {0,    0.03, 115, 5,    4}},
    {173, {0,    0,    45,  0,    0}},    // stopped, turbine cooling
    {180, {0,    0,    0,   0,    0}},
};

// The top of each channel's dial, in the table's units.
constexpr std::array<double, kChannels> kDialTop = {1.2, 1.2, 1200, 120, 120};

// A table spans the whole round, rising in time, at rest at both ends (so a
// round ends where the next begins) and within the dials at every keyframe;
// the curves between keyframes never leave the range of their two ends.
constexpr bool ValidTable(std::span<const Keyframe> frames) {
  if (frames.size() < 2 || frames.front().time != 0 ||
      frames.back().time != kScenarioRoundSeconds) {
    return false;
  }
  for (std::size_t i = 0; i < frames.size(); ++i) {
    if (i > 0 && frames[i].time <= frames[i - 1].time) return false;
    for (int c = 0; c < kChannels; ++c) {
      const double v = frames[i].value[c];
      const bool end = i == 0 || i + 1 == frames.size();
      if (v < 0 || v > kDialTop[c] || (end && v != 0)) return false;
    }
  }
  return true;
}

static_assert(ValidTable(kEngine1));
static_assert(ValidTable(kEngine2));

// Rate of change of channel c at keyframe i, chosen so that each stretch
// between keyframes is monotone (a monotone cubic): no value overshoots its
// keyframes, holds stay flat, a turning point such as the start's ITT peak
// stays at its keyframe, and nothing pauses at a keyframe it passes through.
double Slope(std::span<const Keyframe> frames, std::size_t i, int c) {
  // At rest at both ends of the round, so the rate is continuous across the
  // wrap too.
  if (i == 0 || i + 1 == frames.size()) return 0;
  const double h0 = frames[i].time - frames[i - 1].time;
  const double h1 = frames[i + 1].time - frames[i].time;
  const double d0 = (frames[i].value[c] - frames[i - 1].value[c]) / h0;
  const double d1 = (frames[i + 1].value[c] - frames[i].value[c]) / h1;
  if (d0 * d1 <= 0) return 0;
  const double w0 = 2 * h1 + h0;
  const double w1 = h1 + 2 * h0;
  return (w0 + w1) / (w0 / d0 + w1 / d1);
}

// The values of an engine at t, 0 <= t < kScenarioRoundSeconds.
std::array<double, kChannels> EngineAt(std::span<const Keyframe> frames, double t) {
  const auto next = std::upper_bound(frames.begin() + 1, frames.end() - 1, t,
                                     [](double time, const Keyframe& k) { return time < k.time; });
  const std::size_t i = static_cast<std::size_t>(next - frames.begin()) - 1;
  const Keyframe& a = frames[i];
  const Keyframe& b = frames[i + 1];
  const double h = b.time - a.time;
  const double s = std::clamp((t - a.time) / h, 0.0, 1.0);
  // Cubic Hermite basis.
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double fromA = 2 * s3 - 3 * s2 + 1;
  const double slopeA = s3 - 2 * s2 + s;
  const double toB = -2 * s3 + 3 * s2;
  const double slopeB = s3 - s2;
  std::array<double, kChannels> out{};
  for (int c = 0; c < kChannels; ++c) {
    const double va = a.value[c];
    const double vb = b.value[c];
    const double v = fromA * va + toB * vb +
                     h * (slopeA * Slope(frames, i, c) + slopeB * Slope(frames, i + 1, c));
    // Monotone in exact arithmetic; the clamp keeps rounding off the dial
    // ends too.
    out[c] = std::clamp(v, std::min(va, vb), std::max(va, vb));
  }
  return out;
}

}  // namespace

panel::EngineReadings ScenarioReadings(double seconds) {
  // Times that are not finite count as 0 too, so that no reading is ever NaN.
  const double t = std::isfinite(seconds) && seconds > 0
                       ? std::fmod(seconds, kScenarioRoundSeconds)
                       : 0.0;
  const std::array<double, kChannels> e1 = EngineAt(kEngine1, t);
  const std::array<double, kChannels> e2 = EngineAt(kEngine2, t);
  panel::EngineReadings r;
  r.Torque1 = e1[kTorque];
  r.Torque2 = e2[kTorque];
  r.PropRPM1 = e1[kProp];
  r.PropRPM2 = e2[kProp];
  r.ITT1 = e1[kItt] / panel::kIttShownPerReading;
  r.ITT2 = e2[kItt] / panel::kIttShownPerReading;
  r.NH1 = e1[kNh];
  r.NL1 = e1[kNl];
  r.NH2 = e2[kNh];
  r.NL2 = e2[kNl];
  return r;
}

}  // namespace engine_sim
