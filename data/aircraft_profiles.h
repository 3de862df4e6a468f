// The aircraft profiles of the "aircraft" folder beside the settings file,
// and which one an aircraft gets: the first, in file name order, whose TITLE
// is part of the aircraft's title or whose ICAO or NAME is the aircraft's
// own, letter case aside. A profile's limits beat the simulator's, dial by
// dial and limit by limit.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/aircraft_profile.h"

namespace panel {

inline constexpr const char* kAircraftFolderName = "aircraft";

// What a simulator says of the aircraft it flies; empty texts are unknown.
struct AircraftIdentity {
  std::string title;  // the loaded aircraft's title, or X-Plane's description
  std::string icao;   // type designator, e.g. "B350"
  std::string name;   // FlightGear's /sim/aircraft, X-Plane's file name
  bool operator==(const AircraftIdentity&) const = default;
};

bool ProfileMatches(const AircraftProfile& profile, const AircraftIdentity& aircraft);

// The first profile that matches; null when none does.
const AircraftProfile* MatchProfile(const std::vector<AircraftProfile>& profiles, const AircraftIdentity& aircraft);

struct ProfileFolder {
  std::vector<AircraftProfile> profiles;  // in file name order
  std::vector<ProfileProblem> problems;   // every bad line of every file
};

// Every *.ini file of folder (name case aside), in byte order of the names.
// A folder that is not there gives no profiles and no problem; a file that
// cannot be read is one problem.
ProfileFolder ReadProfileFolder(const std::string& folder);

// An aircraft's limits: the profile's where it gives them, else the
// simulator's; nothing when neither knows any. The ITT unit is the
// profile's when it names one.
std::optional<AircraftLimits> LimitsFor(const AircraftProfile* profile, const std::optional<AircraftLimits>& simulator);

}  // namespace panel
