// An engine-sim source whose readings and aircraft limits the test or
// benchmark sets, from any thread.
#pragma once

#include <mutex>

#include "engine_sim/sources/source.h"

namespace panel::test {

class SetSource : public engine_sim::Source {
 public:
  EngineReadings Readings() override {
    const std::lock_guard lock(mutex_);
    ++reads_;
    return readings_;
  }
  // How often Readings was called so far.
  int Reads() {
    const std::lock_guard lock(mutex_);
    return reads_;
  }
  std::optional<panel::AircraftLimits> SimulatorLimits() override {
    const std::lock_guard lock(mutex_);
    return limits_;
  }
  void SetLimits(const std::optional<panel::AircraftLimits>& limits) {
    const std::lock_guard lock(mutex_);
    limits_ = limits;
  }
  void Set(const EngineReadings& readings) {
    {
      const std::lock_guard lock(mutex_);
      readings_ = readings;
    }
    Changes().Announce();
  }

 private:
  std::mutex mutex_;
  EngineReadings readings_;
  std::optional<panel::AircraftLimits> limits_;
  int reads_ = 0;
};

}  // namespace panel::test
