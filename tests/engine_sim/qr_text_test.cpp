// The QR code as console text: which half block each pair of module rows
// gives, and the quiet zone around. That the codes decode to their address
// is shown by the end-to-end test, which reads engine-sim's own output.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine_sim/serve/qr_text.h"

namespace engine_sim {
namespace {

constexpr const char* kBoth = "\u2588";   // both rows light
constexpr const char* kUpper = "\u2580";  // the upper row light
constexpr const char* kLower = "\u2584";  // the lower row light

std::string Repeated(const char* block, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += block;
  return text;
}

TEST(QrText, HalfBlocksWithTheQuietZone) {
  const std::string quiet10 = Repeated(kBoth, 10) + "\n";
  const struct {
    const char* name;
    std::vector<bool> dark;
    int size;
    std::string text;
  } cases[] = {
      // An odd count of rows: the last line's lower half is the background.
      {"no module", {}, 0, Repeated(kBoth, 8) + "\n" + Repeated(kBoth, 8) + "\n" + Repeated(kBoth, 8) + "\n" +
                               Repeated(kBoth, 8) + "\n"},
      {"one dark module", {true}, 1,
       Repeated(kBoth, 9) + "\n" + Repeated(kBoth, 9) + "\n" + Repeated(kBoth, 4) + kLower + Repeated(kBoth, 4) +
           "\n" + Repeated(kBoth, 9) + "\n" + Repeated(kUpper, 9) + "\n"},
      // Row by row: (0,0) and (1,1) dark, so the upper left and the lower right.
      {"a diagonal", {true, false, false, true}, 2,
       quiet10 + quiet10 + Repeated(kBoth, 4) + kLower + kUpper + Repeated(kBoth, 4) + "\n" + quiet10 + quiet10},
      {"all dark", {true, true, true, true}, 2,
       quiet10 + quiet10 + Repeated(kBoth, 4) + "  " + Repeated(kBoth, 4) + "\n" + quiet10 + quiet10},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HalfBlockText(c.dark, c.size), c.text) << c.name;
  }
}

TEST(QrText, TheCodeIsSquareAndQuiet) {
  // An address takes a code of 25 modules (version 2): 33 columns, 17 lines.
  const std::string text = QrCodeText("http://192.168.100.200:8080/");
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = text.find('\n', start);
    ASSERT_NE(end, std::string::npos) << "every line ends in a newline";
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(lines.size(), 17u);
  const std::string quiet = Repeated(kBoth, 33);
  EXPECT_EQ(lines[0], quiet);
  EXPECT_EQ(lines[1], quiet);
  EXPECT_EQ(lines[16], Repeated(kUpper, 33));
  for (const std::string& line : lines) {
    // Characters, not bytes: a block is three bytes of UTF-8, a blank one.
    const auto characters = std::count_if(line.begin(), line.end(), [](char c) { return (c & 0xC0) != 0x80; });
    EXPECT_EQ(characters, 33) << line;
  }
}

}  // namespace
}  // namespace engine_sim
