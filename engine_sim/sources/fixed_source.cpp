// --fixed: the same readings at every exchange.
#include "engine_sim/sources/source.h"

namespace engine_sim {

namespace {

class FixedSource : public Source {
 public:
  explicit FixedSource(const panel::EngineReadings& readings) : readings_(readings) {}
  panel::EngineReadings Readings() override { return readings_; }

 private:
  const panel::EngineReadings readings_;
};

}  // namespace

std::unique_ptr<Source> MakeFixedSource(const panel::EngineReadings& readings) {
  return std::make_unique<FixedSource>(readings);
}

}  // namespace engine_sim
