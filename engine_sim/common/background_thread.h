// A thread for one of engine-sim's servers. Each host has its own file: on
// Linux the thread takes none of the stop signals, which the link server
// reads for the whole process.
#pragma once

#include <functional>
#include <stop_token>
#include <thread>

namespace engine_sim {

// Runs body on a new thread; the thread is asked to stop and joined when the
// result goes.
std::jthread StartBackgroundThread(std::function<void(std::stop_token)> body);

}  // namespace engine_sim
