// The lines SDL's X11 message box is given, which sizes itself to its longest
// line: broken at blanks to fit the screen, long words broken where they fit,
// nothing lost or reordered, and a text too tall for the screen cut short
// with a mark rather than pushing the button off the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "app/error_report.h"
#include "app/server_connection.h"
#include "box_text.h"

namespace {

bool Continues(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// One pixel a character (not a byte), so that widths read as lengths.
int Characters(std::string_view line) {
  return static_cast<int>(std::count_if(line.begin(), line.end(), [](char c) { return !Continues(c); }));
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string joined;
  for (const std::string& line : lines) joined += "[" + line + "]";
  return joined;
}

TEST(WrapLines, BreaksAtBlanksAndWhereWordsFit) {
  const struct {
    const char* what;
    const char* text;
    int width;
    std::vector<std::string> lines;
  } cases[] = {
      {"a line that fits", "Window creation error.", 40, {"Window creation error."}},
      {"the blanks at a break dropped", "aaa bbb ccc", 7, {"aaa bbb", "ccc"}},
      {"a word exactly as wide as the line", "aaaa bbbb", 4, {"aaaa", "bbbb"}},
      {"line ends kept, CR LF too, and empty lines", "one.\r\n\r\ntwo three\nfour", 5,
       {"one.", "", "two", "three", "four"}},
      {"indentation kept, blanks inside a line too", "  ab   cd ef", 9, {"  ab   cd", "ef"}},
      {"blanks at the end dropped", "ab   ", 10, {"ab"}},
      {"nothing", "", 10, {""}},
      {"a long word where it fits", "0123456789abcdef", 6, {"012345", "6789ab", "cdef"}},
      {"a long word after a short one", "ab 0123456789", 4, {"ab", "0123", "4567", "89"}},
      {"a path after its separators", "/home/pilot/cockpit/ZANTO.INI", 14, {"/home/pilot/", "cockpit/", "ZANTO.INI"}},
      {"a separator too early to break after", "a/bcdefghijkl", 6, {"a/bcde", "fghijk", "l"}},
      {"a Windows path and a compound", "C:\\Flight\\engine-panel-folder", 12, {"C:\\Flight\\", "engine-", "panel-folder"}},
      {"characters of several bytes kept whole", "\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4\xc3\xb6\xc3\xbc", 4,
       {"\xc3\x84\xc3\x96\xc3\x9c\xc3\xa4", "\xc3\xb6\xc3\xbc"}},
      {"a line narrower than a character holds one", "abc", 0, {"a", "b", "c"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Joined(WrapLines(c.text, c.width, Characters)), Joined(c.lines)) << c.what;
  }
}

// The fonts SDL's box may get: the X server's fixed 7 x 13, and a
// proportional one with narrow and wide glyphs.
int Fixed(std::string_view line) { return 7 * Characters(line); }
int Proportional(std::string_view line) {
  int width = 0;
  for (char c : line) {
    if (Continues(c)) continue;
    width += std::string_view("il.,'").find(c) != std::string_view::npos ? 3 : (c == 'm' || c == 'W') ? 13 : 8;
  }
  return width;
}

struct Font {
  const char* name;
  TextWidth measure;
  int lineHeight;
};

struct Size {
  int width;
  int height;
};

// The box SDL makes for the shown text: a pitch of padding beside the text,
// six more above and below it with the button.
Size BoxFor(const std::string& shown, const Font& font) {
  const int pitch = font.lineHeight + 2;
  int widest = 0;
  const std::vector<std::string> lines = WrapLines(shown, 1 << 30, font.measure);
  for (const std::string& line : lines) widest = std::max(widest, font.measure(line));
  return {widest + 2 * pitch, (static_cast<int>(lines.size()) + 6) * pitch};
}

std::string WithoutBlanks(std::string_view text) {
  std::string left;
  for (char c : text) {
    if (c != ' ' && c != '\r' && c != '\n') left += c;
  }
  return left;
}

std::string Words(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += (i > 0 ? " " : "") + std::string("word") + std::to_string(i % 10);
  return text;
}

std::string Lines(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "line " + std::to_string(i) + "\r\n";
  return text;
}

TEST(BoxText, FitsTheScreenWithEveryWordInOrder) {
  const std::string deepFolder = "/home/pilot/Home Cockpit/Engine Panel/panel_" + std::string(120, '7');
  const std::string texts[] = {
      panel::kNoEngineSimError,
      panel::FormatErrorReport("EFOpenError", "engine-panel", 0x4A2B3C,
                               "Cannot open file \"" + deepFolder + "/plane2.ico\". No such file or directory"),
      Words(300),
      "Window creation error.",
  };
  const Font fonts[] = {{"fixed", Fixed, 13}, {"proportional", Proportional, 17}};
  const BoxArea screens[] = {{1024, 768}, {1280, 1024}, {1920, 1080}, {3840, 2160}};
  for (const std::string& text : texts) {
    for (const Font& font : fonts) {
      for (const BoxArea screen : screens) {
        const std::string where = std::string(font.name) + " font, " + std::to_string(screen.width) + " x " +
                                  std::to_string(screen.height) + ", text: " + text.substr(0, 40);
        const std::string shown = BoxText(text, screen, font.lineHeight, font.measure);
        const Size box = BoxFor(shown, font);
        EXPECT_LE(box.width, screen.width) << where << "\nshown:\n" << shown;
        EXPECT_LE(box.height, screen.height) << where << "\nshown:\n" << shown;
        EXPECT_EQ(WithoutBlanks(shown), WithoutBlanks(text)) << where;
      }
    }
  }
}

TEST(BoxText, TheUserReportedBoxFitsTheSmallestScreen) {
  // The fixed font's 1,024 x 768: lines of 90 glyphs at most, where the text
  // unbroken made a box of 2,137 pixels.
  const std::string shown = BoxText(panel::kNoEngineSimError, {1024, 768}, 13, Fixed);
  const std::vector<std::string> lines = WrapLines(shown, 1 << 30, Fixed);
  ASSERT_GT(lines.size(), 3u) << shown;
  EXPECT_EQ(lines[0], "initialization failed.");
  EXPECT_EQ(lines[1], "");
  for (const std::string& line : lines) EXPECT_LE(Characters(line), 90) << line;
}

TEST(BoxText, ATallTextIsWidenedAndThenCutShort) {
  // 1,024 x 768, fixed font: 15-pixel pitch, 40 lines fit, 90 glyphs a
  // readable line, 137 the widest.
  const Font fixed{"fixed", Fixed, 13};
  const BoxArea screen{1024, 768};
  const struct {
    const char* what;
    std::string text;
    bool widened;
    bool cut;
  } cases[] = {
      {"fits readable", Words(30 * 14), false, false},
      {"widened to fit", Words(50 * 14), true, false},
      {"cut short", Lines(300), false, true},
      {"widened, still cut", Words(80 * 14), true, true},
  };
  for (const auto& c : cases) {
    const std::string shown = BoxText(c.text, screen, fixed.lineHeight, fixed.measure);
    const std::vector<std::string> lines = WrapLines(shown, 1 << 30, Fixed);
    EXPECT_LE(lines.size(), 40u) << c.what;
    const int widest = Fixed(*std::max_element(lines.begin(), lines.end(), [](const auto& a, const auto& b) {
      return a.size() < b.size();
    }));
    EXPECT_EQ(widest > 90 * 7, c.widened) << c.what << ": widest line " << widest << " px";
    EXPECT_LE(widest, 137 * 7) << c.what;
    EXPECT_EQ(lines.back() == "...", c.cut) << c.what << ": last line " << lines.back();
    if (c.cut) {
      EXPECT_EQ(lines.size(), 40u) << c.what;
      const std::string kept = WithoutBlanks(shown.substr(0, shown.rfind('\n')));
      EXPECT_EQ(WithoutBlanks(c.text).rfind(kept, 0), 0u) << c.what << ": the lines shown begin the text";
    }
  }
}

}  // namespace
