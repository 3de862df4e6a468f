// The exceedances engine-sim sees: its source's readings against the limits
// it serves for its aircraft (the simulator's, beaten by a matching
// profile's: Source::AircraftLimits), one CSV line each, appended
// to "exceedances.csv" in engine-sim's current folder and flushed as each
// one ends. Nothing is written while the source gives no limits.
//
// Columns (kExceedanceColumns, the file's first line): the aircraft's title
// (quoted, as CSV quotes), the engine (1 or 2), the dial (torque, propeller,
// ITT, NH), the start (UTC, ISO 8601 to the second), the duration in seconds
// and the peak in what the dial shows (percent, degrees C), one decimal.
#pragma once

#include <ctime>
#include <deque>
#include <mutex>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine_sim/sources/source.h"
#include "render/limits_shown.h"

namespace engine_sim {

inline constexpr const char* kExceedanceFileName = "exceedances.csv";
inline constexpr const char* kExceedanceColumns = "aircraft,engine,dial,start,duration_s,peak";

// One ended exceedance's line (without its line end); startUtc is the wall
// time of its start, seconds since 1970.
std::string ExceedanceCsvLine(const std::string& aircraft, const panel::DialExceedance& ended, std::time_t startUtc);

// The watch as pure code of the times it is given: steady seconds, and the
// wall time (seconds since 1970) at steady 0.
class ExceedanceWatch {
 public:
  explicit ExceedanceWatch(double wallAtSteadyZero) : wallAtZero_(wallAtSteadyZero) {}
  // The lines of the exceedances that ended at now: with these readings, or
  // because the aircraft or its limits changed (those of the old aircraft).
  std::vector<std::string> Step(const std::string& aircraft, const std::optional<panel::AircraftLimits>& limits,
                                const panel::EngineReadings& readings, double now);
  // The lines of those still going at now, ended there.
  std::vector<std::string> End(double now);

 private:
  std::vector<std::string> Lines(const std::vector<panel::DialExceedance>& ended) const;

  double wallAtZero_;
  std::string aircraft_;
  panel::PanelLimitWatch watch_;
};

// The exceedances the page lists: the latest this many since engine-sim started.
inline constexpr std::size_t kListedExceedances = 100;

// Watches source ten times a second on a thread of its own (the limits and
// title once a second) and appends each line to file; ends what is going on
// when it goes. A file that cannot be written is said once on standard error.
class ExceedanceLog {
 public:
  ExceedanceLog(Source& source, std::filesystem::path file);

  // kExceedanceColumns and the lines of the latest kListedExceedances that
  // ended since the start, oldest first, each ended by "\n", as the file
  // holds them. Safe from any thread.
  std::string Listed() const;

 private:
  void Append(const std::vector<std::string>& lines);

  const std::filesystem::path file_;
  bool toldFailure_ = false;
  mutable std::mutex listedMutex_;
  std::deque<std::string> listed_;  // under listedMutex_
  std::jthread thread_;  // last: it uses the above
};

}  // namespace engine_sim
