#include "engine_sim/serve/exceedance_log.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include "engine_sim/common/background_thread.h"
#include "render/decimal_text.h"

namespace engine_sim {

namespace {

constexpr auto kLookInterval = std::chrono::milliseconds(100);
constexpr double kLimitsInterval = 1.0;

const char* DialName(panel::DialRow row) {
  switch (row) {
    case panel::DialRow::Torque: return "torque";
    case panel::DialRow::Propeller: return "propeller";
    case panel::DialRow::Itt: return "ITT";
    case panel::DialRow::NhNl: return "NH";
  }
  return "";
}

std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

std::string UtcText(std::time_t t) {
  using namespace std::chrono;
  const sys_seconds at{seconds{t}};
  const sys_days day = floor<days>(at);
  const year_month_day date{day};
  const hh_mm_ss time{at - day};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double WallSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

}  // namespace

std::string ExceedanceCsvLine(const std::string& aircraft, const panel::DialExceedance& ended, std::time_t startUtc) {
  const int engine = panel::ColumnOf(ended.dial) == panel::Column::Left ? 1 : 2;
  return Quoted(aircraft) + "," + std::to_string(engine) + "," + DialName(panel::RowOf(ended.dial)) + "," +
         UtcText(startUtc) + "," + panel::FixedText(ended.exceedance.duration, 1) + "," +
         panel::FixedText(ended.exceedance.peak, 1);
}

std::vector<std::string> ExceedanceWatch::Lines(const std::vector<panel::DialExceedance>& ended) const {
  std::vector<std::string> lines;
  for (const panel::DialExceedance& e : ended) {
    lines.push_back(ExceedanceCsvLine(aircraft_, e, static_cast<std::time_t>(std::floor(wallAtZero_ + e.exceedance.start))));
  }
  return lines;
}

std::vector<std::string> ExceedanceWatch::Step(const std::string& aircraft,
                                               const std::optional<panel::AircraftLimits>& limits,
                                               const panel::EngineReadings& readings, double now) {
  std::vector<panel::DialExceedance> ended;
  if (aircraft != aircraft_) ended = watch_.SetLimits(std::nullopt, now);
  std::vector<std::string> lines = Lines(ended);
  aircraft_ = aircraft;
  ended = watch_.SetLimits(limits, now);
  watch_.Step(readings, now, ended);
  for (std::string& line : Lines(ended)) lines.push_back(std::move(line));
  return lines;
}

std::vector<std::string> ExceedanceWatch::End(double now) { return Lines(watch_.SetLimits(std::nullopt, now)); }

ExceedanceLog::ExceedanceLog(Source& source, std::filesystem::path file) : file_(std::move(file)) {
  thread_ = StartBackgroundThread([this, &source](const std::stop_token& stop) {
    ExceedanceWatch watch(WallSeconds() - SteadySeconds());
    std::optional<double> limitsAt;
    std::optional<panel::AircraftLimits> limits;
    std::string aircraft;
    while (!stop.stop_requested()) {
      const double now = SteadySeconds();
      if (!limitsAt || now - *limitsAt >= kLimitsInterval) {
        limitsAt = now;
        limits = source.AircraftLimits();
        aircraft = source.AircraftTitle();
      }
      Append(watch.Step(aircraft, limits, source.Readings(), now));
      std::this_thread::sleep_for(kLookInterval);
    }
    Append(watch.End(SteadySeconds()));
  });
}

std::string ExceedanceLog::Listed() const {
  std::string text = std::string(kExceedanceColumns) + "\n";
  const std::scoped_lock lock(listedMutex_);
  for (const std::string& line : listed_) text += line + "\n";
  return text;
}

void ExceedanceLog::Append(const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  {
    const std::scoped_lock lock(listedMutex_);
    for (const std::string& line : lines) {
      listed_.push_back(line);
      if (listed_.size() > kListedExceedances) listed_.pop_front();
    }
  }
  std::error_code error;
  const bool fresh = !std::filesystem::exists(file_, error) || std::filesystem::file_size(file_, error) == 0;
  std::ofstream out(file_, std::ios::app | std::ios::binary);
  if (fresh) out << kExceedanceColumns << "\n";
  for (const std::string& line : lines) out << line << "\n";
  out.flush();
  if (!out && !toldFailure_) {
    toldFailure_ = true;
    std::fprintf(stderr, "engine-sim: cannot write the exceedances to %s\n", file_.string().c_str());
  }
}

}  // namespace engine_sim
