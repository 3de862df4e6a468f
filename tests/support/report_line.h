// engine-sim's report lines, "label: N", read by the tests that start it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace panel::test {

// N when line is exactly label, ": " and one or more decimal digits (no sign,
// nothing after them) and N fits 64 bits; otherwise nothing.
std::optional<std::uint64_t> ReportedCount(std::string_view line, std::string_view label);

}  // namespace panel::test
