// An aircraft profile as a user may have edited it, or the limits text a
// server sent: any bytes. Properties: every problem names a line of the text
// (or none for the file as a whole); every limit read is finite, each range
// runs upwards and each time is above 0; engine-sim's text of the limits read
// reads back, with the same red lines (a range that its three decimals make
// empty is left out).
#include <algorithm>
#include <cmath>
#include <string>

#include "data/aircraft_profile.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using panel::fuzz::Check;

void CheckRange(const std::optional<panel::ValueRange>& range) {
  if (!range) return;
  Check(std::isfinite(range->from) && std::isfinite(range->to) && range->from < range->to, "a range runs upwards",
        "from < to", std::to_string(range->from) + "-" + std::to_string(range->to));
}

void CheckLimits(const panel::AircraftLimits& limits) {
  for (const panel::DialLimits& d : limits.rows) {
    CheckRange(d.green);
    CheckRange(d.caution);
    for (const std::optional<double>& v : {d.red, d.redLow}) {
      Check(!v || std::isfinite(*v), "a red line is finite", "finite", v ? std::to_string(*v) : "");
    }
    for (const panel::TimedRange& t : d.timed) {
      CheckRange(t.range);
      Check(t.seconds > 0 && std::isfinite(t.seconds), "a time limit is above 0", "> 0", std::to_string(t.seconds));
    }
    if (d.start) Check(d.start->seconds > 0, "a start limit's time is above 0", "> 0", std::to_string(d.start->seconds));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = panel::fuzz::AsText(data, size);
  const panel::ProfileRead read = panel::ReadProfile("fuzz.ini", text);
  const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const panel::ProfileProblem& p : read.problems) {
    Check(p.line >= 0 && p.line <= lines, "a problem names a line of the text", "0 to " + std::to_string(lines),
          std::to_string(p.line));
  }
  if (read.profile) CheckLimits(read.profile->limits);
  if (const auto limits = panel::ReadLimitsText(text)) {
    CheckLimits(*limits);
    const auto again = panel::ReadLimitsText(panel::LimitsText(*limits));
    Check(again.has_value(), "engine-sim's text of limits reads back", "limits", "nothing");
    for (std::size_t i = 0; i < limits->rows.size(); ++i) {
      const bool same = again->rows[i].red.has_value() == limits->rows[i].red.has_value() &&
                        again->rows[i].redLow.has_value() == limits->rows[i].redLow.has_value();
      Check(same, "the same red lines after the round trip", "same", "another set");
    }
  }
  return 0;
}
