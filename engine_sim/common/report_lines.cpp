#include "engine_sim/common/report_lines.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "engine_sim/common/background_thread.h"
#include "engine_sim/common/console_output.h"
#include "engine_sim/common/status_line.h"

namespace engine_sim {

namespace {

using Clock = std::chrono::steady_clock;

struct Counter {
  std::uint64_t id = 0;
  std::string label;
  std::function<std::uint64_t()> count;  // none once its server has gone
  std::uint64_t last = 0;                // its value then, still shown on a console
};

struct Waiting {
  bool toError = false;
  std::string text;
};

// The process's one writer of standard output and error while serving: the
// streams are the process's, and so is the one status line on a console.
class Console {
 public:
  static Console& Get() {
    static Console console;
    return console;
  }

  ~Console() {
    if (thread_.joinable()) {
      thread_.request_stop();
      thread_.join();
    }
    const std::lock_guard writing(writing_);
    WriteWaiting();
    EndStatus("\n");
  }

  void Queue(Waiting waiting, bool bounded) {
    {
      const std::lock_guard lock(mutex_);
      if (bounded && notes_ >= kMostWaitingNotes) {
        ++dropped_;
        return;
      }
      notes_ += bounded ? 1 : 0;
      waiting_.push_back(std::move(waiting));
      StartThread();
    }
    wake_.notify_one();
  }

  std::uint64_t Add(std::string label, std::function<std::uint64_t()> count) {
    const std::lock_guard lock(mutex_);
    counters_.push_back(Counter{++lastId_, std::move(label), std::move(count), 0});
    StartThread();
    return lastId_;
  }

  void Remove(std::uint64_t id) {
    const std::lock_guard writing(writing_);
    WriteWaiting();
    Counter gone;
    {
      const std::lock_guard lock(mutex_);
      const auto found = Find(id);
      if (found == counters_.end()) return;
      gone = *found;
    }
    // Outside mutex_: a source may queue a note while it holds the lock its count takes.
    gone.last = gone.count();
    if (!console_) {
      {
        const std::lock_guard lock(mutex_);
        counters_.erase(Find(id));
      }
      WriteOutput(gone.label + ": " + std::to_string(gone.last) + "\n");
      return;
    }
    bool counting = false;
    {
      const std::lock_guard lock(mutex_);
      const auto found = Find(id);
      found->count = nullptr;
      found->last = gone.last;
      counting = std::any_of(counters_.begin(), counters_.end(), [](const Counter& c) { return c.count != nullptr; });
    }
    ShowStatus();
    if (counting) return;
    {
      const std::lock_guard lock(mutex_);
      counters_.clear();
    }
    EndStatus("\n");
  }

 private:
  Console() = default;

  // Under mutex_.
  std::vector<Counter>::iterator Find(std::uint64_t id) {
    return std::find_if(counters_.begin(), counters_.end(), [id](const Counter& c) { return c.id == id; });
  }

  // Under mutex_.
  void StartThread() {
    if (!thread_.joinable()) thread_ = StartBackgroundThread([this](std::stop_token stop) { Run(stop); });
  }

  void Run(const std::stop_token& stop) {
    auto next = Clock::now() + std::chrono::seconds(1);
    while (!stop.stop_requested()) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait_until(lock, stop, next, [this] { return !waiting_.empty() || dropped_ > 0; });
      }
      if (stop.stop_requested()) return;
      const std::lock_guard writing(writing_);
      WriteWaiting();
      if (Clock::now() >= next) {
        WriteCounts();
        // Seconds the console held the thread are skipped, not made up.
        next = std::max(next + std::chrono::seconds(1), Clock::now());
      }
    }
  }

  // The rest under writing_, which Remove holds while a server goes: the
  // counters' functions are called only while their servers are there.
  void WriteWaiting() {
    std::deque<Waiting> waiting;
    std::size_t dropped = 0;
    {
      const std::lock_guard lock(mutex_);
      waiting.swap(waiting_);
      dropped = std::exchange(dropped_, 0);
      notes_ = 0;
    }
    if (waiting.empty() && dropped == 0) return;
    EndStatus("");
    for (const Waiting& w : waiting) {
      if (w.toError) {
        std::fputs(w.text.c_str(), stderr);
        std::fflush(stderr);
      } else {
        WriteOutput(w.text);
      }
    }
    if (dropped > 0) std::fprintf(stderr, "engine-sim: %zu more such lines dropped\n", dropped);
    shownText_.clear();
    ShowStatus();
  }

  void WriteCounts() {
    if (console_) {
      ShowStatus();
      return;
    }
    std::string lines;
    for (const ReportCount& count : Counts()) lines += count.label + ": " + std::to_string(count.value) + "\n";
    if (!lines.empty()) WriteOutput(lines);
  }

  std::vector<ReportCount> Counts() {
    std::vector<Counter> counters;
    {
      const std::lock_guard lock(mutex_);
      counters = counters_;
    }
    std::vector<ReportCount> counts;
    for (const Counter& c : counters) counts.push_back({c.label, c.count ? c.count() : c.last});
    return counts;
  }

  // On a console: the counts' line, written when it changed.
  void ShowStatus() {
    if (!console_) return;
    const std::vector<ReportCount> counts = Counts();
    if (counts.empty()) return;
    const std::string text = StatusLineText(counts, OutputConsoleColumns().value_or(80));
    if (text == shownText_) return;
    WriteOutput(RewrittenLine(shown_, text));
    shown_ = text.size();
    shownText_ = text;
  }

  // On a console: the status line wiped (then) for what comes in its place,
  // or ended with "\n" where it stays.
  void EndStatus(const char* then) {
    if (shown_ == 0) return;
    WriteOutput(*then == '\0' ? RewrittenLine(shown_, "") + "\r" : std::string(then));
    shown_ = 0;
    shownText_.clear();
  }

  const bool console_ = OutputConsoleColumns().has_value();
  std::mutex mutex_;  // the queue and the counters
  std::condition_variable_any wake_;
  std::deque<Waiting> waiting_;
  std::size_t notes_ = 0;  // of waiting_, bounded
  std::size_t dropped_ = 0;
  std::vector<Counter> counters_;
  std::uint64_t lastId_ = 0;
  std::mutex writing_;  // the streams, and what the console shows
  std::size_t shown_ = 0;
  std::string shownText_;
  std::jthread thread_;  // last: it uses everything above
};

}  // namespace

void ReportText(std::string text) { Console::Get().Queue({false, std::move(text)}, false); }

void ReportErrorText(std::string text) { Console::Get().Queue({true, std::move(text)}, false); }

ReportLines::ReportLines(std::string label, std::function<std::uint64_t()> count)
    : id_(Console::Get().Add(std::move(label), std::move(count))) {}

ReportLines::~ReportLines() { Console::Get().Remove(id_); }

void ReportLines::Note(std::string line) { Console::Get().Queue({true, "engine-sim: " + line + "\n"}, true); }

}  // namespace engine_sim
