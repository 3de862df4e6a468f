// One aircraft profile: an INI file, like the settings file, that says which
// aircraft it is for and that aircraft's limits per dial. Pure: the caller
// reads the file and passes its bytes.
//
//   [AIRCRAFT]   TITLE=, ICAO=, NAME=  texts to match, several apart with '|'
//   [TORQUE] [PROPELLER] [ITT] [NH]
//                GREEN=from-to  CAUTION=from-to  RED=value  REDLOW=value
//                TIMED=from-to,seconds (several apart with '|')
//   [ITT] also   START=peak,seconds   UNIT=C (degrees C, the default) or
//                UNIT=PANEL (0.357 x the reading, the panel's own scale)
//
// Values are what each dial shows: torque and propeller percent, ITT degrees,
// NH percent; a full stop as decimal separator. Section and key names are
// read without regard to case, blanks around names and values are ignored
// and a text value in matching quotes loses them, as the settings file's
// reader does. Lines starting with ';' or '#' are comments; a UTF-8 byte
// order mark and CRLF line ends are taken. An empty value gives no limit.
//
// A bad line (no key, unknown section or key, a value that does not read, a
// key given twice in its section: the first good one counts) is reported
// with its line number, counts for nothing, and the rest of the file counts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "render/dial_limits.h"

namespace panel {

struct AircraftProfile {
  std::string file;  // as given to ReadProfile, for messages
  std::vector<std::string> titles;  // a title matches when it holds one (case aside)
  std::vector<std::string> icaos;   // matched whole, case aside
  std::vector<std::string> names;   // matched whole, case aside
  AircraftLimits limits;
  std::optional<IttUnit> ittUnit;  // as the file says; limits.ittUnit holds the result
};

struct ProfileProblem {
  std::string file;
  int line = 0;  // from 1; 0 for the file as a whole
  std::string why;
  bool operator==(const ProfileProblem&) const = default;
};

// "<file> line <n>: <why>", or "<file>: <why>" for the file as a whole.
std::string ProblemText(const ProfileProblem& problem);

struct ProfileRead {
  std::optional<AircraftProfile> profile;  // none when nothing in it can match
  std::vector<ProfileProblem> problems;    // in line order
};

ProfileRead ReadProfile(std::string_view file, std::string_view content);

// A simulator's limits as engine-sim passes them on: a profile's text that
// starts with kLimitsTextStart (and matches the name "engine-sim"), every
// value with three decimals. ReadLimitsText reads it back; nothing for any
// other text (a server that is not engine-sim answers whatever it holds).
inline constexpr std::string_view kLimitsTextStart = "; engine-sim: the simulator's limits\n";
std::string LimitsText(const AircraftLimits& limits);
std::optional<AircraftLimits> ReadLimitsText(std::string_view text);

}  // namespace panel
