#include "engine_sim/sources/engine_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "render/panel_math.h"

namespace engine_sim::test {
namespace {

using panel::EngineReadings;
using Field = double EngineReadings::*;

// One reading as its dial shows it: the dial runs from 0 to `top`, and an
// engine moves it at most `maxRate` dial units per second.
struct Dial {
  const char* name;
  Field field;
  double shownPerReading;
  double top;
  double maxRate;
};

constexpr double kItt = panel::kIttShownPerReading;

constexpr Dial kDials[] = {
    {"Torque1", &EngineReadings::Torque1, 100, 120, 20},
    {"Torque2", &EngineReadings::Torque2, 100, 120, 20},
    {"PropRPM1", &EngineReadings::PropRPM1, 100, 120, 20},
    {"PropRPM2", &EngineReadings::PropRPM2, 100, 120, 20},
    {"ITT1", &EngineReadings::ITT1, kItt, 1200, 250},
    {"ITT2", &EngineReadings::ITT2, kItt, 1200, 250},
    {"NH1", &EngineReadings::NH1, 1, 120, 20},
    {"NL1", &EngineReadings::NL1, 1, 120, 20},
    {"NH2", &EngineReadings::NH2, 1, 120, 20},
    {"NL2", &EngineReadings::NL2, 1, 120, 20},
};

double Shown(const EngineReadings& r, const Dial& dial) {
  return r.*dial.field * dial.shownPerReading;
}

// The sweeps sample every 10 ms over two and a half rounds, crossing the
// round boundary twice.
constexpr double kStep = 0.01;
constexpr int kSweepSamples = static_cast<int>(2.5 * kScenarioRoundSeconds / kStep);

TEST(EngineModelTest, EveryReadingIsFiniteAndOnItsDial) {
  for (const Dial& dial : kDials) {
    for (int i = 0; i <= kSweepSamples; ++i) {
      const double t = i * kStep;
      const double v = Shown(ScenarioReadings(t), dial);
      // Written so that NaN fails too.
      if (!(v >= 0 && v <= dial.top)) {
        ADD_FAILURE() << dial.name << " at t = " << t << " s: expected within [0, " << dial.top
                      << "], actual " << v;
        break;
      }
    }
  }
}

TEST(EngineModelTest, MovesSmoothlyIncludingAcrossTheRoundBoundary) {
  for (const Dial& dial : kDials) {
    double worstRate = 0;
    double worstTime = 0;
    double previous = Shown(ScenarioReadings(0), dial);
    for (int i = 1; i <= kSweepSamples; ++i) {
      const double t = i * kStep;
      const double v = Shown(ScenarioReadings(t), dial);
      const double rate = std::abs(v - previous) / kStep;
      if (!(rate <= worstRate)) {
        worstRate = rate;
        worstTime = t;
      }
      previous = v;
    }
    EXPECT_LE(worstRate, dial.maxRate)
        << dial.name << " changes fastest (per second) in the 10 ms before t = " << worstTime;
  }
}

TEST(EngineModelTest, RepeatsEveryRound) {
  const double times[] = {0, 0.25, 10.5, 27.75, 75, 125.5, 170.25, 179.75};
  const double rounds[] = {1, 2, 7, 1000};
  for (double t : times) {
    const EngineReadings first = ScenarioReadings(t);
    for (double n : rounds) {
      const EngineReadings later = ScenarioReadings(t + n * kScenarioRoundSeconds);
      for (const Dial& dial : kDials) {
        EXPECT_DOUBLE_EQ(later.*dial.field, first.*dial.field)
            << dial.name << " at t = " << t << " s in round " << n + 1;
      }
    }
  }
}

TEST(EngineModelTest, TimesBeforeTheStartOrNotFiniteCountAsZero) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const double times[] = {-0.001, -5, -kScenarioRoundSeconds, -1e12, -kInf, kInf,
                          std::numeric_limits<double>::quiet_NaN()};
  for (double t : times) {
    const EngineReadings r = ScenarioReadings(t);
    for (const Dial& dial : kDials) {
      EXPECT_EQ(r.*dial.field, 0) << dial.name << " at t = " << t << " s";
    }
  }
}

TEST(EngineModelTest, RoundStartsAndEndsAtRest) {
  const EngineReadings start = ScenarioReadings(0);
  const EngineReadings end = ScenarioReadings(kScenarioRoundSeconds - kStep);
  for (const Dial& dial : kDials) {
    EXPECT_EQ(Shown(start, dial), 0) << dial.name << " at the start of a round";
    EXPECT_NEAR(Shown(end, dial), 0, 0.1) << dial.name << " 10 ms before the round ends";
  }
}

// The moments of the story the tests look at, in seconds into a round: both
// engines idling before the taxi, the take-off run, cruise, and both engines
// stopped after the shutdown.
constexpr double kBothIdle = 42;
constexpr double kTakeOff = 74;
constexpr double kCruise = 126;
constexpr double kStopped = 178;

struct Engine {
  const char* name;
  Field torque;
  Field prop;
  Field itt;
  Field nh;
  Field nl;
};

constexpr Engine kEngines[] = {
    {"engine 1", &EngineReadings::Torque1, &EngineReadings::PropRPM1, &EngineReadings::ITT1,
     &EngineReadings::NH1, &EngineReadings::NL1},
    {"engine 2", &EngineReadings::Torque2, &EngineReadings::PropRPM2, &EngineReadings::ITT2,
     &EngineReadings::NH2, &EngineReadings::NL2},
};

// The first moment of a round at which the engine's NH passes 1 %.
double StartTime(const Engine& engine) {
  for (int i = 0; i * kStep < kScenarioRoundSeconds; ++i) {
    if (ScenarioReadings(i * kStep).*engine.nh > 1) return i * kStep;
  }
  return kScenarioRoundSeconds;
}

TEST(EngineModelStartTest, EngineTwoStartsOnceEngineOneIdles) {
  const double start1 = StartTime(kEngines[0]);
  const double start2 = StartTime(kEngines[1]);
  EXPECT_LT(start1, start2);
  EXPECT_GE(ScenarioReadings(start2).NH1, 60) << "engine 1's NH when engine 2 starts at "
                                               << start2 << " s";
}

TEST(EngineModelStartTest, IttPeaksAboveTheIdleThatFollowsWhileNhLeadsNl) {
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    const double start = StartTime(engine);
    ASSERT_LT(start, kBothIdle);
    double peakTime = start;
    double peak = 0;
    for (double t = start; t < kBothIdle; t += kStep) {
      const double itt = ScenarioReadings(t).*engine.itt * kItt;
      if (itt > peak) {
        peak = itt;
        peakTime = t;
      }
    }
    const EngineReadings idle = ScenarioReadings(kBothIdle);
    const double idleItt = idle.*engine.itt * kItt;
    EXPECT_GE(peak, 700) << "shown start ITT peak at " << peakTime << " s";
    EXPECT_LE(peak, 900) << "shown start ITT peak at " << peakTime << " s";
    EXPECT_GE(idleItt, 450) << "shown idle ITT";
    EXPECT_LE(idleItt, 650) << "shown idle ITT";
    EXPECT_GE(peak - idleItt, 100) << "peak " << peak << ", idle " << idleItt;
    // At the peak the core is still winding up and the propeller lags it.
    const EngineReadings atPeak = ScenarioReadings(peakTime);
    EXPECT_LT(atPeak.*engine.nh, idle.*engine.nh) << "NH at the ITT peak, " << peakTime << " s";
    EXPECT_LT(atPeak.*engine.nl, 0.5 * atPeak.*engine.nh)
        << "NL at the ITT peak, " << peakTime << " s, with NH " << atPeak.*engine.nh;
    EXPECT_GE(idle.*engine.nh, 60) << "idle NH";
    EXPECT_LE(idle.*engine.nh, 70) << "idle NH";
  }
}

TEST(EngineModelPowerTest, TakeOffIsNearFullPowerAndCruiseBelowIt) {
  const EngineReadings takeOff = ScenarioReadings(kTakeOff);
  const EngineReadings cruise = ScenarioReadings(kCruise);
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    EXPECT_NEAR(takeOff.*engine.torque, 0.975, 0.025) << "take-off torque";
    EXPECT_NEAR(takeOff.*engine.prop, 1.0, 0.01) << "take-off propeller speed";
    EXPECT_NEAR(takeOff.*engine.nh, 98.5, 1.5) << "take-off NH";
    EXPECT_NEAR(takeOff.*engine.itt * kItt, 775, 25) << "take-off shown ITT";
    EXPECT_LT(cruise.*engine.torque, takeOff.*engine.torque - 0.1) << "cruise torque";
    EXPECT_LT(cruise.*engine.prop, takeOff.*engine.prop) << "cruise propeller speed";
    EXPECT_LT(cruise.*engine.nh, takeOff.*engine.nh) << "cruise NH";
    EXPECT_LT(cruise.*engine.itt, takeOff.*engine.itt) << "cruise ITT";
  }
}

TEST(EngineModelPowerTest, ShutdownSpoolsEverythingDownAndItCools) {
  const EngineReadings stopped = ScenarioReadings(kStopped);
  for (const Engine& engine : kEngines) {
    SCOPED_TRACE(engine.name);
    for (Field spool : {engine.torque, engine.prop, engine.nh, engine.nl}) {
      EXPECT_EQ(stopped.*spool, 0) << "at " << kStopped << " s";
    }
    EXPECT_LT(stopped.*engine.itt * kItt, 100) << "shown ITT at " << kStopped << " s";
  }
}

}  // namespace
}  // namespace engine_sim::test
