#include "engine_sim/sources/source_profiles.h"

#include <string>

#include "data/aircraft_profiles.h"
#include "engine_sim/common/report_lines.h"

namespace engine_sim {

void UseProfileFolder(Source& source, const std::optional<std::filesystem::path>& folder) {
  if (!folder) return;
  panel::ProfileFolder read = panel::ReadProfileFolder(folder->string());
  if (!read.problems.empty()) {
    std::string text = "engine-sim: these lines of the aircraft profiles were left out:\n";
    for (const panel::ProfileProblem& problem : read.problems) text += "  " + panel::ProblemText(problem) + "\n";
    ReportErrorText(std::move(text));
  }
  ReportText("aircraft profiles: " + std::to_string(read.profiles.size()) + " in " + folder->string() + "\n");
  source.UseProfiles(std::move(read.profiles));
}

}  // namespace engine_sim
