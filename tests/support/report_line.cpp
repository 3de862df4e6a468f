#include "tests/support/report_line.h"

#include <charconv>

namespace panel::test {

std::optional<std::uint64_t> ReportedCount(std::string_view line, std::string_view label) {
  if (!line.starts_with(label)) return std::nullopt;
  line.remove_prefix(label.size());
  if (!line.starts_with(": ")) return std::nullopt;
  line.remove_prefix(2);
  if (line.empty() || line.front() < '0' || line.front() > '9') return std::nullopt;
  std::uint64_t count = 0;
  const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), count);
  if (error != std::errc() || end != line.data() + line.size()) return std::nullopt;
  return count;
}

}  // namespace panel::test
