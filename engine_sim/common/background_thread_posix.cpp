#include <pthread.h>
#include <signal.h>

#include "engine_sim/common/background_thread.h"

namespace engine_sim {

std::jthread StartBackgroundThread(std::function<void(std::stop_token)> body) {
  // A new thread inherits the creator's signal mask.
  sigset_t all;
  sigset_t previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  std::jthread thread(std::move(body));
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return thread;
}

}  // namespace engine_sim
