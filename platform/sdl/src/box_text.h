// The lines a message box shows. SDL's X11 box makes itself as wide as its
// longest line and never wraps, so a long text would leave the screen at both
// ends: the text is broken into lines that fit the screen first. Only the
// shown layout changes; the words and their order stay as they were. Pure:
// the font comes in as a function that measures a line.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The width in pixels of one line of UTF-8 text in the box's font; wider for
// a longer prefix of the same text.
using TextWidth = std::function<int(std::string_view)>;

// The screen area a box is shown in, in pixels.
struct BoxArea {
  int width = 0;
  int height = 0;
};

// text's lines (split at '\n', a '\r' before it dropped), each broken at
// blanks into lines no wider than width pixels, the blanks at each break
// dropped and those at a line's start kept. A word wider than width on a line
// of its own is broken after the last '/', '\' or '-' in the second half of
// what fits, else after the last character that fits, never inside a UTF-8
// sequence; every line holds at least one character of a word that has any.
std::vector<std::string> WrapLines(std::string_view text, int width, const TextWidth& measure);

// The text as the box shows it: text's lines from WrapLines joined with '\n',
// so that SDL's box (one line pitch of padding beside the text, about six
// pitches above and below it with the button; pitch = lineHeight + 2) and a
// window manager's frame fit in area. Lines are at most three quarters of
// area's width and the width of 90 'n' glyphs (a readable measure); as wide as
// area allows when that would be too many lines for its height; and when even
// then they are, the last line that fits reads "..." instead (standard error
// has the whole text). lineHeight: the font's ascent plus descent, pixels.
std::string BoxText(std::string_view text, BoxArea area, int lineHeight, const TextWidth& measure);
