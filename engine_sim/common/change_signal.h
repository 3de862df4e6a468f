// How a source says that it has new readings: every function listening is
// called on the announcing thread, so a server that pushes readings sends
// them at once instead of finding out on its next look. Thread-safe.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace engine_sim {

class ChangeSignal {
 public:
  using ListenerId = std::uint64_t;

  // Calls every listener, on this thread, one after another.
  void Announce();
  // Adds a listener, called by every Announce until it is forgotten. It must
  // be quick and must not call Listen or Forget itself.
  ListenerId Listen(std::function<void()> listener);
  // Removes a listener; returns once no call of it is running.
  void Forget(ListenerId id);

 private:
  std::mutex mutex_;
  std::map<ListenerId, std::function<void()>> listeners_;
  ListenerId next_ = 0;
};

}  // namespace engine_sim
