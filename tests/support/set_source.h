// An engine-sim source whose readings the test or benchmark sets, from any
// thread.
#pragma once

#include <mutex>

#include "engine_sim/sources/source.h"

namespace panel::test {

class SetSource : public engine_sim::Source {
 public:
  EngineReadings Readings() override {
    const std::lock_guard lock(mutex_);
    return readings_;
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
};

}  // namespace panel::test
