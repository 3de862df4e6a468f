// The one line engine-sim's counts share on a console, rewritten in place.
// Pure: what it writes, not where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine_sim {

struct ReportCount {
  std::string label;  // "exchanges", "requests"
  std::uint64_t value = 0;
};

// "label: N  label: N" for counts in their order, cut to columns - 1
// characters (columns >= 1): a console whose last column is written moves
// its cursor on to the next row, which a carriage return then cannot undo.
std::string StatusLineText(const std::vector<ReportCount>& counts, int columns);

// What turns a status line of shown characters into text on the same row:
// a carriage return, text, and spaces over the rest of the old line. Plain
// characters, no terminal sequences: a Windows console takes them as a
// terminal does.
std::string RewrittenLine(std::size_t shown, const std::string& text);

}  // namespace engine_sim
