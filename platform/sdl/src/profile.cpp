// Private-profile (INI) functions with Windows' semantics, over our own
// line-preserving reader and writer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "win32/profile.h"

namespace {

// White space as the system's reader takes it around names and values (a
// file's line ends never reach here, but a lone carriage return may).
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// One line of the file: its text and the end-of-line bytes that followed it.
struct Line {
  std::string text;
  std::string eol;
};

std::vector<Line> SplitLines(const std::string& content) {
  std::vector<Line> lines;
  std::size_t pos = 0;
  while (pos < content.size()) {
    std::size_t nl = content.find('\n', pos);
    if (nl == std::string::npos) {
      lines.push_back({content.substr(pos), ""});
      break;
    }
    std::size_t end = (nl > pos && content[nl - 1] == '\r') ? nl - 1 : nl;
    lines.push_back({content.substr(pos, end - pos), content.substr(end, nl + 1 - end)});
    pos = nl + 1;
  }
  return lines;
}

// The section name of a header line ("[name]"), or nothing.
std::optional<std::string_view> SectionName(std::string_view line) {
  line = TrimBlanks(line);
  if (line.empty() || line.front() != '[') return std::nullopt;
  line.remove_prefix(1);
  std::size_t close = line.find(']');
  return TrimBlanks(close == std::string_view::npos ? line : line.substr(0, close));
}

struct KeyValue {
  std::string_view key;
  std::string_view value;
};

std::optional<KeyValue> ParseKeyLine(std::string_view line) {
  std::size_t eq = line.find('=');
  if (eq == std::string_view::npos) return std::nullopt;
  return KeyValue{TrimBlanks(line.substr(0, eq)), TrimBlanks(line.substr(eq + 1))};
}

std::optional<std::string> ReadWholeFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Where a section lies in the lines: its header and the line after its last
// line (the next header or the end of the file).
struct SectionSpan {
  std::size_t header;
  std::size_t end;
};

std::optional<SectionSpan> FindSection(const std::vector<Line>& lines, std::string_view section) {
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto name = SectionName(lines[i].text);
    if (!name || !SameName(*name, section)) continue;
    std::size_t end = i + 1;
    while (end < lines.size() && !SectionName(lines[end].text)) ++end;
    return SectionSpan{i, end};
  }
  return std::nullopt;
}

std::optional<std::size_t> FindKey(const std::vector<Line>& lines, SectionSpan span, std::string_view key) {
  for (std::size_t i = span.header + 1; i < span.end; ++i) {
    auto kv = ParseKeyLine(lines[i].text);
    if (kv && SameName(kv->key, key)) return i;
  }
  return std::nullopt;
}

std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
    return v.substr(1, v.size() - 2);
  }
  return v;
}

bool HasWriteBit(const struct stat& st) { return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0; }

std::string FolderOf(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Writes content to a temporary file beside path and moves it over path.
bool ReplaceFile(const std::string& path, const std::string& content) {
  const std::string folder = FolderOf(path);
  struct stat folderStat {};
  if (stat(folder.c_str(), &folderStat) != 0 || !HasWriteBit(folderStat) ||
      access(folder.c_str(), W_OK) != 0) {
    return false;
  }
  mode_t mode = 0644;
  struct stat fileStat {};
  if (stat(path.c_str(), &fileStat) == 0) {
    if (!HasWriteBit(fileStat) || access(path.c_str(), W_OK) != 0) return false;
    mode = fileStat.st_mode & 07777;
  }
  std::string temp = path + ".XXXXXX";
  int fd = mkstemp(temp.data());
  if (fd < 0) return false;
  bool ok = fchmod(fd, mode) == 0;
  for (std::size_t done = 0; ok && done < content.size();) {
    ssize_t n = write(fd, content.data() + done, content.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<std::size_t>(n);
  }
  ok = ok && fsync(fd) == 0;
  ok = (close(fd) == 0) && ok;
  ok = ok && rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) unlink(temp.c_str());
  return ok;
}

std::string Join(const std::vector<Line>& lines) {
  std::string out;
  for (const Line& line : lines) out += line.text + line.eol;
  return out;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer,
                               DWORD size, LPCSTR fileName) {
  if (buffer == nullptr || size == 0) return 0;
  std::string value = defaultValue ? defaultValue : "";
  if (section && key && fileName) {
    if (auto content = ReadWholeFile(fileName)) {
      std::vector<Line> lines = SplitLines(*content);
      if (auto span = FindSection(lines, section)) {
        if (auto at = FindKey(lines, *span, key)) value = std::string(Unquote(ParseKeyLine(lines[*at].text)->value));
      }
    }
  }
  DWORD n = static_cast<DWORD>(std::min<std::size_t>(value.size(), size - 1));
  std::memcpy(buffer, value.data(), n);
  buffer[n] = '\0';
  return n;
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  if (!section || !key || !value || !fileName) return FALSE;
  std::vector<Line> lines = SplitLines(ReadWholeFile(fileName).value_or(""));
  // As Windows does, a key that already holds the value needs no write: the
  // file is not touched (and a read-only one is no failure).
  if (auto span = FindSection(lines, section)) {
    auto at = FindKey(lines, *span, key);
    if (at && ParseKeyLine(lines[*at].text)->value == TrimBlanks(value)) return TRUE;
  }
  std::string eol = "\r\n";
  for (const Line& line : lines) {
    if (!line.eol.empty()) {
      eol = line.eol;
      break;
    }
  }
  // The last line gets a line end before anything is added after it.
  if (!lines.empty() && lines.back().eol.empty()) lines.back().eol = eol;

  const std::string keyLine = std::string(key) + "=" + value;
  if (auto span = FindSection(lines, section)) {
    if (auto at = FindKey(lines, *span, key)) {
      // Keep the key's own spelling and the blanks around the equals sign.
      std::string_view oldLine = lines[*at].text;
      std::size_t valueStart = oldLine.find('=') + 1;
      while (valueStart < oldLine.size() && IsBlank(oldLine[valueStart])) ++valueStart;
      lines[*at].text = std::string(oldLine.substr(0, valueStart)) + value;
    } else {
      std::size_t insertAt = span->end;
      while (insertAt > span->header + 1 && TrimBlanks(lines[insertAt - 1].text).empty()) --insertAt;
      lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insertAt), Line{keyLine, eol});
    }
  } else {
    // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) of
    // "[" + std::string(...).
    std::string header = "[";
    header.append(section).append("]");
    lines.push_back({header, eol});
    lines.push_back({keyLine, eol});
  }
  return ReplaceFile(fileName, Join(lines)) ? TRUE : FALSE;
}

DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) {
  std::vector<char> path(4096);
  while (getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return 0;
    path.resize(path.size() * 2);
  }
  DWORD length = static_cast<DWORD>(std::strlen(path.data()));
  if (buffer == nullptr || size <= length) return length + 1;
  std::memcpy(buffer, path.data(), length + 1);
  return length;
}
