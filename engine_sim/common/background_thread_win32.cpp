#include "engine_sim/common/background_thread.h"

namespace engine_sim {

std::jthread StartBackgroundThread(std::function<void(std::stop_token)> body) {
  return std::jthread(std::move(body));
}

}  // namespace engine_sim
