#include "data/aircraft_profiles.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "runtime/text.h"

namespace panel {

namespace {

bool AnyEqual(const std::vector<std::string>& texts, const std::string& value) {
  const std::string v = AsciiUpper(value);
  return !v.empty() && std::any_of(texts.begin(), texts.end(), [&](const std::string& t) { return AsciiUpper(t) == v; });
}

template <typename T>
void Fill(std::optional<T>& over, const std::optional<T>& under) {
  if (!over) over = under;
}

DialLimits Overlay(DialLimits over, const DialLimits& under) {
  Fill(over.green, under.green);
  Fill(over.caution, under.caution);
  Fill(over.red, under.red);
  Fill(over.redLow, under.redLow);
  Fill(over.start, under.start);
  if (over.timed.empty()) over.timed = under.timed;
  return over;
}

}  // namespace

bool ProfileMatches(const AircraftProfile& profile, const AircraftIdentity& aircraft) {
  const std::string title = AsciiUpper(aircraft.title);
  const bool byTitle = !title.empty() && std::any_of(profile.titles.begin(), profile.titles.end(), [&](const std::string& t) {
    return title.find(AsciiUpper(t)) != std::string::npos;
  });
  return byTitle || AnyEqual(profile.icaos, aircraft.icao) || AnyEqual(profile.names, aircraft.name);
}

const AircraftProfile* MatchProfile(const std::vector<AircraftProfile>& profiles, const AircraftIdentity& aircraft) {
  for (const AircraftProfile& profile : profiles) {
    if (ProfileMatches(profile, aircraft)) return &profile;
  }
  return nullptr;
}

ProfileFolder ReadProfileFolder(const std::string& folder) {
  namespace fs = std::filesystem;
  ProfileFolder result;
  std::vector<fs::path> files;
  std::error_code error;
  for (fs::directory_iterator it(fs::path(folder), error), end; !error && it != end; it.increment(error)) {
    if (it->is_regular_file(error) && AsciiUpper(it->path().extension().string()) == ".INI") {
      files.push_back(it->path());
    }
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& path : files) {
    const std::string name = path.string();
    std::ifstream in(path, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in && !in.eof()) {
      result.problems.push_back({name, 0, "cannot be read"});
      continue;
    }
    ProfileRead read = ReadProfile(name, content);
    result.problems.insert(result.problems.end(), read.problems.begin(), read.problems.end());
    if (read.profile) result.profiles.push_back(std::move(*read.profile));
  }
  return result;
}

std::optional<AircraftLimits> LimitsFor(const AircraftProfile* profile, const std::optional<AircraftLimits>& simulator) {
  if (!profile && !simulator) return std::nullopt;
  AircraftLimits limits = simulator.value_or(AircraftLimits{});
  if (profile) {
    for (DialRow row : {DialRow::Torque, DialRow::Propeller, DialRow::Itt, DialRow::NhNl}) {
      limits.Of(row) = Overlay(profile->limits.Of(row), limits.Of(row));
    }
    if (profile->ittUnit) limits.ittUnit = *profile->ittUnit;
  }
  const bool any = std::any_of(limits.rows.begin(), limits.rows.end(), [](const DialLimits& d) { return d.Known(); });
  if (!any) return std::nullopt;
  return limits;
}

}  // namespace panel
