#include <signal.h>

#include <cstdio>

#include "engine_sim/stop_wait.h"

namespace engine_sim {

int ServeUntilStopped(const std::function<void()>& start) {
  sigset_t stops;
  sigemptyset(&stops);
  sigaddset(&stops, SIGINT);
  sigaddset(&stops, SIGTERM);
  sigaddset(&stops, SIGHUP);
  if (sigprocmask(SIG_BLOCK, &stops, nullptr) != 0) {
    std::fprintf(stderr, "engine-sim: cannot wait for the stop signals\n");
    return 1;
  }
  start();
  int received = 0;
  while (sigwait(&stops, &received) != 0) {
  }
  return 0;
}

}  // namespace engine_sim
