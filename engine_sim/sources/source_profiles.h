// The aircraft profiles a source's limits are matched against, read once at
// the start from the folder FindProfileFolder gives.
#pragma once

#include <filesystem>
#include <optional>

#include "engine_sim/sources/source.h"

namespace engine_sim {

// Reads every profile of folder (none: no folder) into source. Each bad
// line is named on standard error; the profiles read and their folder are
// said on standard output.
void UseProfileFolder(Source& source, const std::optional<std::filesystem::path>& folder);

}  // namespace engine_sim
