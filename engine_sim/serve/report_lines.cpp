#include "engine_sim/serve/report_lines.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <utility>

#include "engine_sim/common/background_thread.h"

namespace engine_sim {

ReportLines::ReportLines(std::string label, std::function<std::uint64_t()> count)
    : label_(std::move(label)), count_(std::move(count)) {
  thread_ = StartBackgroundThread([this](std::stop_token stop) { Run(stop); });
}

ReportLines::~ReportLines() {
  thread_.request_stop();
  thread_.join();
  WriteNotes();
  WriteCount();
}

void ReportLines::Note(std::string line) {
  {
    const std::lock_guard lock(mutex_);
    if (notes_.size() >= kMostWaitingNotes) {
      ++dropped_;
      return;
    }
    notes_.push_back(std::move(line));
  }
  wake_.notify_one();
}

void ReportLines::Run(const std::stop_token& stop) {
  auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (!stop.stop_requested()) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait_until(lock, stop, next, [this] { return !notes_.empty(); });
    }
    if (stop.stop_requested()) return;
    WriteNotes();
    if (std::chrono::steady_clock::now() >= next) {
      WriteCount();
      // Seconds the console held the thread are skipped, not made up.
      next = std::max(next + std::chrono::seconds(1), std::chrono::steady_clock::now());
    }
  }
}

void ReportLines::WriteNotes() {
  std::deque<std::string> notes;
  std::size_t dropped = 0;
  {
    const std::lock_guard lock(mutex_);
    notes.swap(notes_);
    dropped = std::exchange(dropped_, 0);
  }
  for (const std::string& line : notes) std::fprintf(stderr, "engine-sim: %s\n", line.c_str());
  if (dropped > 0) std::fprintf(stderr, "engine-sim: %zu more such lines dropped\n", dropped);
}

void ReportLines::WriteCount() {
  std::printf("%s: %llu\n", label_.c_str(), static_cast<unsigned long long>(count_()));
  std::fflush(stdout);
}

}  // namespace engine_sim
