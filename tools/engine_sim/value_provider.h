// Where engine-sim's data server takes the value a request asks for.
#pragma once

#include "tools/engine_sim/sim_values.h"
#include "tools/engine_sim/value_request.h"

namespace engine_sim {

class ValueProvider {
 public:
  virtual ~ValueProvider() = default;
  // The value to answer; called on the data server's thread only.
  virtual double Value(const ValueRequest& request) = 0;
};

// engine-sim's own values (the model or --fixed): the engine reading stored
// at the offset, 0 for any other offset, whatever the size and type.
class ModelValues : public ValueProvider {
 public:
  explicit ModelValues(const SimValues& values) : values_(values) {}
  double Value(const ValueRequest& request) override { return ServedValue(values_.Now(), request.offset); }

 private:
  const SimValues& values_;
};

}  // namespace engine_sim
