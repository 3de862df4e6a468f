// Where engine-sim finds the files that ship with it: beside the program, or
// in the package's share folder; and the user's aircraft profiles.
#pragma once

#include <filesystem>
#include <optional>

namespace engine_sim {

// The folder holding the running program; nothing when its path is unknown.
std::optional<std::filesystem::path> ProgramFolder();

// The page's files: programFolder/web as the build and the zip put them,
// else programFolder/../../share/engine-panel/web as the Linux packages do
// (the program in <prefix>/lib/engine-panel, the page in
// <prefix>/share/engine-panel/web); nothing when neither is a folder.
std::optional<std::filesystem::path> FindWebFolder(const std::filesystem::path& programFolder);

// The aircraft profiles' folder: "aircraft" in current (the folder
// engine-sim was started from, where a panel started there reads its own and
// exceedances.csv goes), else programFolder/aircraft (the shipped
// profiles); nothing when neither is a folder.
std::optional<std::filesystem::path> FindProfileFolder(const std::filesystem::path& current,
                                                       const std::optional<std::filesystem::path>& programFolder);

}  // namespace engine_sim
