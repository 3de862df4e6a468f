#include "engine_sim/common/program_folder.h"

#include <string>
#include <system_error>
#include <vector>

#include "data/aircraft_profiles.h"
#include "win32_api.h"

namespace engine_sim {

std::optional<std::filesystem::path> ProgramFolder() {
  std::string path(4096, '\0');
  const DWORD length = GetModuleFileNameA(nullptr, path.data(), static_cast<DWORD>(path.size()));
  if (length == 0 || length >= path.size()) return std::nullopt;
  path.resize(length);
  const std::size_t slash = path.find_last_of("/\\");
  if (slash == std::string::npos) return std::nullopt;
  return std::filesystem::path(path.substr(0, slash + 1));
}

std::optional<std::filesystem::path> FindWebFolder(const std::filesystem::path& programFolder) {
  for (const std::filesystem::path& folder :
       {programFolder / "web", programFolder / ".." / ".." / "share" / "engine-panel" / "web"}) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder.lexically_normal();
  }
  return std::nullopt;
}

std::optional<std::filesystem::path> FindProfileFolder(const std::filesystem::path& current,
                                                       const std::optional<std::filesystem::path>& programFolder) {
  std::vector<std::filesystem::path> folders{current / panel::kAircraftFolderName};
  if (programFolder) folders.push_back(*programFolder / panel::kAircraftFolderName);
  for (const std::filesystem::path& folder : folders) {
    std::error_code error;
    if (std::filesystem::is_directory(folder, error)) return folder.lexically_normal();
  }
  return std::nullopt;
}

}  // namespace engine_sim
