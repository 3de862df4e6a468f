// The settings file as a user may have edited it: any bytes. Input: the file's
// content, then optionally a zero byte and the section, key and value to write
// (each ended by a zero byte; the panel's own X of [WINDOW] otherwise).
// Properties: reads stay within the buffer and give what was written; a write
// of a one-line key and value changes no other key of the panel's settings.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "win32_api.h"

namespace {

struct SettingKey {
  const char* section;
  const char* key;
};

constexpr std::array<SettingKey, 8> kPanelKeys{{{"LAN", "USELAN"},
                                                {"LAN", "ZANTOSERVER"},
                                                {"LAN", "ZANTOPORT"},
                                                {"WINDOW", "X"},
                                                {"WINDOW", "Y"},
                                                {"WINSIZE", "WIDTH"},
                                                {"WINSIZE", "HEIGHT"},
                                                {"WINBORDER", "ACTIVE"}}};

// A small buffer on purpose: long values must be cut, not overrun.
constexpr DWORD kBufferSize = 16;

std::string Read(const std::string& section, const std::string& key, const std::string& file,
                 DWORD size = kBufferSize) {
  std::vector<char> buffer(size + 1, '#');
  const DWORD n = GetPrivateProfileStringA(section.c_str(), key.c_str(), "-", buffer.data(), size, file.c_str());
  panel::fuzz::Check(n < size && buffer[n] == '\0' && buffer[size] == '#', "read ends inside the buffer",
                     "length < " + std::to_string(size), std::to_string(n));
  return std::string(buffer.data(), n);
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

bool HasAny(std::string_view text, std::string_view bytes) { return text.find_first_of(bytes) != std::string_view::npos; }
// Blanks as the reader takes them around names and values.
bool Padded(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\v\f";
  return !text.empty() && (kBlanks.find(text.front()) != std::string_view::npos ||
                           kBlanks.find(text.back()) != std::string_view::npos);
}

// Names and values that stay on their own line, with names found as they are
// written: no line ends, no '=' in a key nor a key that reads as a section
// header, no ']' in a section, no blanks around a name (the reader takes
// them off the file's names but not off the names asked for). Others write
// lines or sections of their own, as the system's functions do too.
bool OwnLine(std::string_view section, std::string_view key, std::string_view value) {
  return !HasAny(section, "\r\n]") && !HasAny(key, "\r\n=") && !HasAny(value, "\r\n") && !Padded(section) &&
         !Padded(key) && !key.starts_with('[');
}

// Of those, the ones read back unchanged: no blanks around the value and no
// quotes around it (both are taken off when read), a key, and a value that
// fits the buffer.
bool RoundTrips(std::string_view section, std::string_view key, std::string_view value) {
  const bool quoted = value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
                      value.back() == value.front();
  return OwnLine(section, key, value) && !Padded(value) && !key.empty() && !quoted && value.size() < kBufferSize;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = panel::fuzz::AsText(data, size);
  std::array<std::string, 4> parts{"", "WINDOW", "X", "123"};
  std::size_t at = 0;
  for (std::size_t i = 0; i < parts.size() && at <= input.size(); ++i) {
    const std::size_t end = std::min(input.find('\0', at), input.size());
    parts[i] = std::string(input.substr(at, end - at));
    at = end + 1;
  }
  const auto& [content, section, key, value] = parts;
  const std::string file = panel::fuzz::ScratchFile("ZANTO.INI", content);

  std::array<std::string, kPanelKeys.size()> before;
  for (std::size_t i = 0; i < kPanelKeys.size(); ++i) before[i] = Read(kPanelKeys[i].section, kPanelKeys[i].key, file);
  Read(section, key, file, 1);

  if (!WritePrivateProfileStringA(section.c_str(), key.c_str(), value.c_str(), file.c_str())) {
    panel::fuzz::Check(false, "write to a writable file", "TRUE", "FALSE");
  }
  if (RoundTrips(section, key, value)) {
    panel::fuzz::Check(Read(section, key, file) == value, "written value read back", value, Read(section, key, file));
  }
  if (!OwnLine(section, key, value)) return 0;
  for (std::size_t i = 0; i < kPanelKeys.size(); ++i) {
    const auto& [otherSection, otherKey] = kPanelKeys[i];
    if (SameName(otherSection, section) && SameName(otherKey, key)) continue;
    const std::string after = Read(otherSection, otherKey, file);
    panel::fuzz::Check(after == before[i], std::string("untouched ") + otherSection + "/" + otherKey, before[i], after);
  }
  return 0;
}
