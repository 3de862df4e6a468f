#include "engine_sim/sources/source_profiles.h"

#include <string>

#include "data/aircraft_profiles.h"
#include "engine_sim/common/report_lines.h"

namespace engine_sim {

std::string UseProfileFolder(Source& source, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return {};
  panel::ProfileFolder read = panel::ReadProfileFolder(folder->string());
  if (!read.problems.empty()) {
    std::string text = "engine-sim: these lines of the aircraft profiles were left out:\n";
    for (const panel::ProfileProblem& problem : read.problems) text += "  " + panel::ProblemText(problem) + "\n";
    ReportErrorText(std::move(text));
  }
  const std::size_t count = read.profiles.size();
  source.UseProfiles(std::move(read.profiles));
  return "aircraft profiles: " + std::to_string(count) + " in " + folder->string() + "\n";
}

}  // namespace engine_sim
