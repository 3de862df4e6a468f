#include "data/aircraft_profile.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <set>

#include "render/decimal_text.h"
#include "runtime/text.h"

namespace panel {

namespace {

// As the settings file's reader: matching quotes around a value go.
std::string Unquote(std::string text) {
  if (text.size() >= 2 && (text.front() == '"' || text.front() == '\'') && text.back() == text.front()) {
    return text.substr(1, text.size() - 2);
  }
  return text;
}

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t bar = std::min(text.find('|', start), text.size());
    std::string part = Trim(text.substr(start, bar - start));
    if (!part.empty()) parts.push_back(std::move(part));
    start = bar + 1;
  }
  return parts;
}

std::optional<double> Number(std::string_view text) {
  const std::optional<double> v = ReadDecimal(Trim(text));
  if (!v || !std::isfinite(*v)) return std::nullopt;
  return v;
}

std::optional<ValueRange> Range(std::string_view text) {
  const std::string t = Trim(text);
  const std::size_t dash = t.find('-', 1);  // a first '-' is the sign of from
  if (dash == std::string::npos) return std::nullopt;
  const std::optional<double> from = Number(std::string_view(t).substr(0, dash));
  const std::optional<double> to = Number(std::string_view(t).substr(dash + 1));
  if (!from || !to || !(*from < *to)) return std::nullopt;
  return ValueRange{*from, *to};
}

// "<first>,<seconds>" with seconds above 0.
template <typename First>
std::optional<std::pair<First, double>> WithSeconds(std::string_view text, std::optional<First> (*first)(std::string_view)) {
  const std::size_t comma = text.rfind(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<First> f = first(text.substr(0, comma));
  const std::optional<double> seconds = Number(text.substr(comma + 1));
  if (!f || !seconds || !(*seconds > 0)) return std::nullopt;
  return std::pair{*f, *seconds};
}

struct Target {
  AircraftProfile& profile;
  DialLimits& dial;
};

// Each key's reader: what is wrong with the value, or nothing.
using KeyReader = std::optional<std::string> (*)(Target&, const std::string& value);

std::string NotA(const std::string& value, const char* what) { return "'" + value + "' is not " + what; }

template <typename T>
std::optional<std::string> Store(std::optional<T>& field, std::optional<T> read, const std::string& v, const char* what) {
  field = read;
  return field ? std::nullopt : std::optional(NotA(v, what));
}

std::optional<std::string> ReadGreen(Target& t, const std::string& v) {
  return Store(t.dial.green, Range(v), v, "a range such as 0-100");
}
std::optional<std::string> ReadCaution(Target& t, const std::string& v) {
  return Store(t.dial.caution, Range(v), v, "a range such as 100-106");
}
std::optional<std::string> ReadRed(Target& t, const std::string& v) {
  return Store(t.dial.red, Number(v), v, "a number such as 106");
}
std::optional<std::string> ReadRedLow(Target& t, const std::string& v) {
  return Store(t.dial.redLow, Number(v), v, "a number such as 52");
}
std::optional<std::string> ReadTimed(Target& t, const std::string& v) {
  std::vector<TimedRange> timed;
  for (const std::string& part : SplitList(v)) {
    const auto range = WithSeconds<ValueRange>(part, Range);
    if (!range) return NotA(part, "a range and its seconds such as 100-110,20");
    timed.push_back({range->first, range->second});
  }
  t.dial.timed = std::move(timed);
  return std::nullopt;
}
std::optional<std::string> ReadStart(Target& t, const std::string& v) {
  const auto start = WithSeconds<double>(v, Number);
  if (!start) return NotA(v, "a peak and its seconds such as 1000,5");
  t.dial.start = StartLimit{start->first, start->second};
  return std::nullopt;
}
std::optional<std::string> ReadUnit(Target& t, const std::string& v) {
  const std::string unit = AsciiUpper(v);
  if (unit == "C") {
    t.profile.ittUnit = IttUnit::Celsius;
  } else if (unit == "PANEL") {
    t.profile.ittUnit = IttUnit::PanelScale;
  } else {
    return "'" + v + "' is neither C nor PANEL";
  }
  return std::nullopt;
}
std::optional<std::string> ReadTitle(Target& t, const std::string& v) {
  t.profile.titles = SplitList(v);
  return std::nullopt;
}
std::optional<std::string> ReadIcao(Target& t, const std::string& v) {
  t.profile.icaos = SplitList(v);
  return std::nullopt;
}
std::optional<std::string> ReadName(Target& t, const std::string& v) {
  t.profile.names = SplitList(v);
  return std::nullopt;
}

struct KeyOf {
  const char* name;
  KeyReader read;
  bool ittOnly;
};

constexpr KeyOf kDialKeys[] = {
    {"GREEN", ReadGreen, false}, {"CAUTION", ReadCaution, false}, {"RED", ReadRed, false},
    {"REDLOW", ReadRedLow, false}, {"TIMED", ReadTimed, false}, {"START", ReadStart, true},
    {"UNIT", ReadUnit, true},
};
constexpr KeyOf kAircraftKeys[] = {{"TITLE", ReadTitle, false}, {"ICAO", ReadIcao, false}, {"NAME", ReadName, false}};

struct SectionOf {
  const char* name;
  std::optional<DialRow> row;  // none: [AIRCRAFT]
};

constexpr SectionOf kSections[] = {{"AIRCRAFT", std::nullopt},
                                   {"TORQUE", DialRow::Torque},
                                   {"PROPELLER", DialRow::Propeller},
                                   {"ITT", DialRow::Itt},
                                   {"NH", DialRow::NhNl}};

const SectionOf* FindSection(const std::string& name) {
  for (const SectionOf& s : kSections) {
    if (name == s.name) return &s;
  }
  return nullptr;
}

const KeyOf* FindKey(const SectionOf& section, const std::string& name) {
  if (!section.row) {
    for (const KeyOf& k : kAircraftKeys) {
      if (name == k.name) return &k;
    }
    return nullptr;
  }
  for (const KeyOf& k : kDialKeys) {
    if (name == k.name && (!k.ittOnly || *section.row == DialRow::Itt)) return &k;
  }
  return nullptr;
}

// Blanks as the settings file's reader takes them (not Trim's control codes,
// so that a stray byte is reported rather than dropped).
std::string_view TrimBlanks(std::string_view s) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
  while (!s.empty() && blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && blank(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace

namespace {

std::string Decimal(double v) { return FixedText(v, 3); }

std::string RangeText(const ValueRange& r) { return Decimal(r.from) + "-" + Decimal(r.to); }

void AddDial(std::string& text, const char* section, const DialLimits& d) {
  if (!d.Known()) return;
  text += std::string("[") + section + "]\n";
  if (d.green) text += "GREEN=" + RangeText(*d.green) + "\n";
  if (d.caution) text += "CAUTION=" + RangeText(*d.caution) + "\n";
  if (d.red) text += "RED=" + Decimal(*d.red) + "\n";
  if (d.redLow) text += "REDLOW=" + Decimal(*d.redLow) + "\n";
  if (!d.timed.empty()) {
    text += "TIMED=";
    for (std::size_t i = 0; i < d.timed.size(); ++i) {
      // Appended piece by piece: GCC 12 at -O3 takes "const char* + string&&" for an overlapping copy.
      if (i) text += '|';
      text += RangeText(d.timed[i].range) + "," + Decimal(d.timed[i].seconds);
    }
    text += "\n";
  }
  if (d.start) text += "START=" + Decimal(d.start->peak) + "," + Decimal(d.start->seconds) + "\n";
}

}  // namespace

std::string LimitsText(const AircraftLimits& limits) {
  std::string text(kLimitsTextStart);
  text += "[AIRCRAFT]\nNAME=engine-sim\n";
  for (const SectionOf& s : kSections) {
    if (s.row) AddDial(text, s.name, limits.Of(*s.row));
  }
  text += std::string("[ITT]\nUNIT=") + (limits.ittUnit == IttUnit::Celsius ? "C" : "PANEL") + "\n";
  return text;
}

std::optional<AircraftLimits> ReadLimitsText(std::string_view text) {
  if (text.substr(0, kLimitsTextStart.size()) != kLimitsTextStart) return std::nullopt;
  ProfileRead read = ReadProfile("engine-sim", text);
  if (!read.profile) return std::nullopt;
  return read.profile->limits;
}

std::string ProblemText(const ProfileProblem& p) {
  return p.line > 0 ? p.file + " line " + std::to_string(p.line) + ": " + p.why : p.file + ": " + p.why;
}

ProfileRead ReadProfile(std::string_view file, std::string_view content) {
  constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
  if (content.substr(0, kByteOrderMark.size()) == kByteOrderMark) content.remove_prefix(kByteOrderMark.size());

  ProfileRead result;
  AircraftProfile profile;
  profile.file = std::string(file);
  const auto problem = [&](int line, std::string why) {
    result.problems.push_back({profile.file, line, std::move(why)});
  };

  const SectionOf* section = nullptr;
  bool inUnknownSection = false;
  std::set<std::string> seen;  // "SECTION/KEY" read so far
  int number = 0;
  std::size_t pos = 0;
  while (pos < content.size()) {
    const std::size_t end = std::min(content.find('\n', pos), content.size());
    const std::string_view line = TrimBlanks(content.substr(pos, end - pos));
    pos = end + 1;
    ++number;
    if (line.empty() || line.front() == ';' || line.front() == '#') continue;

    if (line.front() == '[') {
      const std::size_t close = line.find(']');
      if (close == std::string_view::npos) {
        problem(number, "a section name without its closing ]");
        section = nullptr;
        inUnknownSection = true;
        continue;
      }
      const std::string name = AsciiUpper(TrimBlanks(line.substr(1, close - 1)));
      section = FindSection(name);
      inUnknownSection = section == nullptr;
      if (!section) problem(number, "unknown section [" + name + "], not one of AIRCRAFT, TORQUE, PROPELLER, ITT, NH");
      continue;
    }

    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      problem(number, "neither a section, a key=value nor a comment");
      continue;
    }
    if (inUnknownSection) continue;  // reported at its header
    const std::string key = AsciiUpper(TrimBlanks(line.substr(0, equals)));
    if (!section) {
      problem(number, key + " before any section");
      continue;
    }
    const KeyOf* reader = FindKey(*section, key);
    if (!reader) {
      problem(number, "unknown key " + key + " in [" + section->name + "]");
      continue;
    }
    const std::string where = std::string(section->name) + "/" + key;
    if (seen.count(where)) {
      problem(number, key + " given again in [" + section->name + "]; the first one counts");
      continue;
    }
    const std::string value = Unquote(std::string(TrimBlanks(line.substr(equals + 1))));
    DialLimits none;
    Target target{profile, section->row ? profile.limits.Of(*section->row) : none};
    // A bad line counts for nothing, so a good one may follow it.
    const std::optional<std::string> why = value.empty() ? std::nullopt : reader->read(target, value);
    if (why) {
      problem(number, key + ": " + *why);
    } else {
      seen.insert(where);
    }
  }

  profile.limits.ittUnit = profile.ittUnit.value_or(IttUnit::Celsius);
  if (profile.titles.empty() && profile.icaos.empty() && profile.names.empty()) {
    problem(0, "no TITLE, ICAO or NAME in [AIRCRAFT] to match an aircraft by");
  } else {
    result.profile = std::move(profile);
  }
  return result;
}

}  // namespace panel
