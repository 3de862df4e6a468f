#include "engine_sim/common/status_line.h"

#include <algorithm>

namespace engine_sim {

std::string StatusLineText(const std::vector<ReportCount>& counts, int columns) {
  std::string text;
  for (const ReportCount& count : counts) {
    if (!text.empty()) text += "  ";
    text += count.label + ": " + std::to_string(count.value);
  }
  const std::size_t room = static_cast<std::size_t>(std::max(columns, 1) - 1);
  if (text.size() > room) text.resize(room);
  return text;
}

std::string RewrittenLine(std::size_t shown, const std::string& text) {
  return "\r" + text + std::string(shown > text.size() ? shown - text.size() : 0, ' ');
}

}  // namespace engine_sim
