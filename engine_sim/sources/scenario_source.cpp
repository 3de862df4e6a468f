// The scenario: the engine model running from the moment it is made.
#include <chrono>
#include <utility>

#include "engine_sim/sources/engine_model.h"
#include "engine_sim/sources/source.h"

namespace engine_sim {

namespace {

class ScenarioSource : public Source {
 public:
  ScenarioSource(double speed, std::string title) : speed_(speed), title_(std::move(title)) {}
  // Only reads the start time, so any thread may ask.
  panel::EngineReadings Readings() override {
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start_;
    return ScenarioReadings(elapsed.count() * speed_);
  }
  panel::AircraftIdentity Aircraft() override { return {title_, "", ""}; }

 private:
  const std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  const double speed_;
  const std::string title_;
};

}  // namespace

std::unique_ptr<Source> MakeScenarioSource(double speed, const std::string& title) {
  return std::make_unique<ScenarioSource>(speed, title);
}

}  // namespace engine_sim
