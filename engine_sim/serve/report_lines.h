// engine-sim's console output while it serves: a count line ("requests: N",
// "exchanges: N") on standard output once a second, and the servers' notes
// on standard error, all written by a thread of their own. A server only
// counts or queues a line and never waits for the console: a paused console
// (a selection in a Windows console, Ctrl+S in a terminal) or a pipe nobody
// reads delays or drops report lines, never a reply.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace engine_sim {

// Notes waiting beyond this many are dropped (and counted in the next one).
inline constexpr std::size_t kMostWaitingNotes = 64;

class ReportLines {
 public:
  // Prints "label: N", N from count (called on the report thread, so it must
  // be safe to call from any thread), once a second from now on.
  ReportLines(std::string label, std::function<std::uint64_t()> count);
  // Stops the thread (waiting for a line it is writing), then writes the
  // waiting notes and a last count line.
  ~ReportLines();
  ReportLines(const ReportLines&) = delete;
  ReportLines& operator=(const ReportLines&) = delete;

  // Queues line (without its line end) for standard error, prefixed
  // "engine-sim: ". Never waits for the console.
  void Note(std::string line);

 private:
  void Run(const std::stop_token& stop);
  void WriteNotes();
  void WriteCount();

  std::string label_;
  std::function<std::uint64_t()> count_;
  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::deque<std::string> notes_;
  std::size_t dropped_ = 0;
  std::jthread thread_;
};

}  // namespace engine_sim
