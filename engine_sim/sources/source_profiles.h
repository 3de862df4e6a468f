// The aircraft profiles a source's limits are matched against, read once at
// the start from the folder FindProfileFolder gives.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "engine_sim/sources/source.h"

namespace engine_sim {

// Reads every profile of folder (none: no folder) into source. Each bad
// line is named on standard error at once. Returns the line that says how
// many profiles were read from where ("aircraft profiles: 3 in FOLDER\n";
// empty with no folder), for the caller to print after its servers' lines:
// the port line stays the first a script reads.
std::string UseProfileFolder(Source& source, const std::optional<std::filesystem::path>& folder);

}  // namespace engine_sim
