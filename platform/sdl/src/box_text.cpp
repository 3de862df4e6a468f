#include "box_text.h"

#include <algorithm>
#include <cstddef>

namespace {

// SDL's box: a pitch of padding left and right of the text; two pitches above
// it, and below it the button (twice a line high) with a line above and below.
constexpr int kSidePitches = 2;
constexpr int kOtherPitches = 6;
// What a window manager's frame may add: borders, and a title bar above.
constexpr int kFrameWidth = 32;
constexpr int kFrameHeight = 64;
constexpr int kReadableGlyphs = 90;
constexpr const char* kLeftOut = "...";

bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

std::size_t NextCharacter(std::string_view text, std::size_t at) {
  std::size_t next = at + 1;
  while (next < text.size() && Continues(text[next])) ++next;
  return next;
}

// Bytes of the longest prefix of piece that fits in width; one character at
// least.
std::size_t FittingPrefix(std::string_view piece, int width, const TextWidth& measure) {
  std::size_t fit = NextCharacter(piece, 0);
  while (fit < piece.size()) {
    const std::size_t next = NextCharacter(piece, fit);
    if (measure(piece.substr(0, next)) > width) break;
    fit = next;
  }
  return fit;
}

// Where a piece too wide for a line is broken: after a separator of a path or
// a compound in the second half of what fits, so that it reads as parts.
std::size_t BreakPoint(std::string_view piece, int width, const TextWidth& measure) {
  const std::size_t fit = FittingPrefix(piece, width, measure);
  if (fit >= piece.size()) return fit;
  const std::size_t separator = piece.substr(0, fit).find_last_of("/\\-");
  return separator != std::string_view::npos && 2 * (separator + 1) >= fit ? separator + 1 : fit;
}

void WrapLine(std::string_view line, int width, const TextWidth& measure, std::vector<std::string>& lines) {
  std::string current;
  std::size_t at = 0;
  while (at < line.size()) {
    const std::size_t wordStart = line.find_first_not_of(' ', at);
    if (wordStart == std::string_view::npos) break;
    const std::size_t wordEnd = std::min(line.find(' ', wordStart), line.size());
    const std::string_view word = line.substr(wordStart, wordEnd - wordStart);
    // The blanks before a line's first word are its indentation; those at a
    // break go.
    std::string candidate = current + std::string(line.substr(at, wordStart - at)) + std::string(word);
    if (!current.empty() && measure(candidate) > width) {
      lines.push_back(std::move(current));
      candidate = std::string(word);
    }
    std::string_view piece = candidate;
    while (measure(piece) > width) {
      const std::size_t cut = BreakPoint(piece, width, measure);
      // One character wider than a line stays, on a line of its own.
      if (cut >= piece.size()) break;
      lines.emplace_back(piece.substr(0, cut));
      piece.remove_prefix(cut);
    }
    current = std::string(piece);
    at = wordEnd;
  }
  lines.push_back(std::move(current));
}

}  // namespace

std::vector<std::string> WrapLines(std::string_view text, int width, const TextWidth& measure) {
  std::vector<std::string> lines;
  while (true) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    WrapLine(line, width, measure, lines);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string BoxText(std::string_view text, BoxArea area, int lineHeight, const TextWidth& measure) {
  const int pitch = lineHeight + 2;
  const int widest = std::max(1, area.width - kFrameWidth - kSidePitches * pitch);
  const int readable = std::max(
      1, std::min({widest, area.width * 3 / 4 - kSidePitches * pitch, measure(std::string(kReadableGlyphs, 'n'))}));
  const std::size_t most =
      static_cast<std::size_t>(std::max(1, (area.height - kFrameHeight) / std::max(1, pitch) - kOtherPitches));
  std::vector<std::string> lines = WrapLines(text, readable, measure);
  if (lines.size() > most) lines = WrapLines(text, widest, measure);
  if (lines.size() > most) {
    lines.resize(most - 1);
    lines.emplace_back(kLeftOut);
  }
  std::string shown = lines.front();
  for (std::size_t i = 1; i < lines.size(); ++i) shown += '\n' + lines[i];
  return shown;
}
