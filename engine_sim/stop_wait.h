// How engine-sim waits to be stopped when it serves no link of its own
// (--source link): Ctrl+C, SIGTERM, a closed console, and on Windows also
// a close request to its window (as the task manager sends). Each host has
// its own implementation file.
#pragma once

#include <functional>

namespace engine_sim {

// Makes the stop requests wait for the caller, runs start, then waits until
// a stop is asked for and returns 0. Returns 1, with a line on standard
// error, when the waiting cannot be set up (start then does not run).
int ServeUntilStopped(const std::function<void()>& start);

}  // namespace engine_sim
