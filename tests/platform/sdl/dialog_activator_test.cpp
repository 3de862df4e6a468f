// The message box's dialog watcher beside the box itself: SDL shows a box in
// a process it forks, which opens a display connection of its own and then
// allocates while it lays the box out. Whatever lock the watcher thread holds
// at the fork, even while it starts, stays held in that process: Xlib's, or
// under the sanitizers their allocator's.
// Window suites: DialogActivator
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "x11_window.h"

namespace {

// Blocks of every small size, enough of each that a thread's cache of
// blocks of that size runs dry and is filled from the shared allocator.
void AllocateEverySmallSize() {
  std::vector<void*> blocks;
  for (std::size_t size = 8; size <= 4096; size += 8) {
    for (int i = 0; i < 64; ++i) blocks.push_back(std::malloc(size));
  }
  for (void* block : blocks) std::free(block);
}

// How a forked process that opens a display and allocates ended: "opened",
// "no display", or "hung" when it had not within 2 s.
std::string OpenDisplayInForkedProcess() {
  const pid_t child = fork();
  if (child == 0) {
    alarm(2);
    Display* display = XOpenDisplay(nullptr);
    AllocateEverySmallSize();
    _exit(display != nullptr ? 0 : 1);
  }
  if (child < 0) return "fork failed";
  int status = 0;
  if (waitpid(child, &status, 0) != child) return "lost";
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) return "hung";
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "opened" : "no display";
}

TEST(DialogActivator, ForkedBoxProcessCanOpenItsDisplay) {
  // The fork comes later in each round, so that it falls at every moment of
  // the watcher's start-up in turn.
  constexpr int kRounds = 100;
  for (int round = 0; round < kRounds; ++round) {
    // An owner without dialogs: the watcher looks until it is destroyed.
    const DialogActivator activator(1, BoxRect{0, 0, 1024, 768});
    std::this_thread::sleep_for(std::chrono::microseconds(20 * round));
    const std::string result = OpenDisplayInForkedProcess();
    ASSERT_EQ(result, "opened") << "round " << round << " of " << kRounds;
  }
}

}  // namespace
