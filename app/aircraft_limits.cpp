#include "app/aircraft_limits.h"

#include <chrono>
#include <optional>
#include <string>

#include "app/settings.h"
#include "data/aircraft_profiles.h"
#include "data/net_query.h"
#include "data/sim_link.h"
#include "win32_api.h"

namespace panel {

namespace {

constexpr double kTitleInterval = 1.0;  // seconds between two questions
constexpr const char* kProblemsCaption = "Aircraft profiles";

struct AircraftLimitsState {
  std::optional<ProfileFolder> folder;
  std::optional<double> askedAt;
  SimulatorAircraft aircraft;
  PanelLimitWatch watch;
};

AircraftLimitsState State;

double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// The folder beside the settings file.
std::string ProfileFolderPath() {
  const std::size_t slash = SettingsFile.find_last_of("/\\");
  const std::string beside = slash == std::string::npos ? std::string() : SettingsFile.substr(0, slash + 1);
  return beside + kAircraftFolderName;
}

void ReportProblems(const std::vector<ProfileProblem>& problems) {
  if (problems.empty()) return;
  std::string text = "These lines of the aircraft profiles were left out:\n";
  for (const ProfileProblem& problem : problems) text += ProblemText(problem) + "\n";
  MessageBoxA(nullptr, text.c_str(), kProblemsCaption, MB_OK | MB_ICONWARNING);
}

}  // namespace

void ReadAircraftProfiles() {
  State = AircraftLimitsState{};
  State.folder = ReadProfileFolder(ProfileFolderPath());
  ReportProblems(State.folder->problems);
}

namespace {

const LimitsShown* LimitsOfFrame(const EngineReadings& readings, std::optional<SimulatorAircraft> (*fetch)()) {
  if (!State.folder) return nullptr;
  const double now = Now();
  if (!State.askedAt || now - *State.askedAt >= kTitleInterval) {
    State.askedAt = now;
    if (const std::optional<SimulatorAircraft> aircraft = fetch(); aircraft && *aircraft != State.aircraft) {
      State.aircraft = *aircraft;
      const AircraftProfile* profile = MatchProfile(State.folder->profiles, {aircraft->title, "", ""});
      State.watch.SetLimits(LimitsFor(profile, ReadLimitsText(aircraft->limits)), now);
    }
  }
  std::vector<DialExceedance> ended;
  return State.watch.Step(readings, now, ended);
}

}  // namespace

const LimitsShown* AircraftLimitsSim(const EngineReadings& readings) { return LimitsOfFrame(readings, FetchAircraftSim); }
const LimitsShown* AircraftLimitsNet(const EngineReadings& readings) { return LimitsOfFrame(readings, FetchAircraftNet); }

}  // namespace panel
