// engine-sim's console output while it serves, all of it written by one
// thread of its own: the text it prints as it starts (its ports, the
// tablet's addresses and QR codes), a count ("exchanges: N", "requests: N")
// for each server once a second, and the servers' notes on standard error.
// A server or the program's start only queues text or counts, and never
// waits for the console: a paused console (a selection in a Windows console,
// Ctrl+S in a terminal) or a pipe nobody reads delays or drops report
// lines, never a reply, and holds back no server's start.
//
// To a file or a pipe each count is a line "label: N" once a second, as
// scripts and tests read them. To a console (a terminal, a Windows console)
// the counts share one status line, rewritten in place when they change, so
// that what was printed above it (the tablet's QR code) stays in view; a
// note or text comes above it, and the line is ended at the last count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace engine_sim {

// Notes waiting beyond this many are dropped (and counted in the next one).
inline constexpr std::size_t kMostWaitingNotes = 64;

// Queues UTF-8 text for standard output, written whole and in order, before
// the counts that come after it. Never waits for the console.
void ReportText(std::string text);

// Queues text for standard error, as it is (line ends included), in order
// with the notes and texts. Never waits for the console.
void ReportErrorText(std::string text);

class ReportLines {
 public:
  // Reports "label: N", N from count (called on the report thread, so it
  // must be safe to call from any thread), once a second from now on,
  // beside the other counts.
  ReportLines(std::string label, std::function<std::uint64_t()> count);
  // Writes the waiting notes and texts and this count's last value (waiting
  // for the console), then counts no more.
  ~ReportLines();
  ReportLines(const ReportLines&) = delete;
  ReportLines& operator=(const ReportLines&) = delete;

  // Queues line (without its line end) for standard error, prefixed
  // "engine-sim: ". Never waits for the console.
  void Note(std::string line);

 private:
  std::uint64_t id_;
};

}  // namespace engine_sim
