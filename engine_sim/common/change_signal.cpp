#include "engine_sim/common/change_signal.h"

#include <utility>

namespace engine_sim {

void ChangeSignal::Announce() {
  const std::lock_guard lock(mutex_);
  for (const auto& [id, listener] : listeners_) listener();
}

ChangeSignal::ListenerId ChangeSignal::Listen(std::function<void()> listener) {
  const std::lock_guard lock(mutex_);
  listeners_.emplace(next_, std::move(listener));
  return next_++;
}

void ChangeSignal::Forget(ListenerId id) {
  const std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

}  // namespace engine_sim
