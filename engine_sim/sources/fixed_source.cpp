// --fixed: the same readings at every exchange.
#include <utility>

#include "engine_sim/sources/source.h"

namespace engine_sim {

namespace {

class FixedSource : public Source {
 public:
  FixedSource(const panel::EngineReadings& readings, std::string title) : readings_(readings), title_(std::move(title)) {}
  panel::EngineReadings Readings() override { return readings_; }
  panel::AircraftIdentity Aircraft() override { return {title_, "", ""}; }

 private:
  const panel::EngineReadings readings_;
  const std::string title_;
};

}  // namespace

std::unique_ptr<Source> MakeFixedSource(const panel::EngineReadings& readings, const std::string& title) {
  return std::make_unique<FixedSource>(readings, title);
}

}  // namespace engine_sim
