// Text output with the glyph grid, drawn into a real window.
// Window suites: PrintTextTest
#include <gtest/gtest.h>

#include <array>

#include "render/glyph_font.h"
#include "render/panel_textures.h"
#include "tests/render/frame_fixture.h"
#include "win32_api.h"

namespace panel::test {
namespace {

using PrintTextTest = FrameFixture;

std::array<GLfloat, 16> Modelview() {
  std::array<GLfloat, 16> m{};
  glGetFloatv(GL_MODELVIEW_MATRIX, m.data());
  return m;
}

// Pixels lit, and the box around them.
struct Ink {
  int lit = 0;
  int left = 1 << 30;
  int right = -1;
  int bottom = 1 << 30;
  int top = -1;
};

Ink InkOf(const Frame& frame) {
  Ink ink;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (frame.Brightness(x, y) <= 30) continue;
      ++ink.lit;
      ink.left = std::min(ink.left, x);
      ink.right = std::max(ink.right, x);
      ink.bottom = std::min(ink.bottom, y);
      ink.top = std::max(ink.top, y);
    }
  }
  return ink;
}

TEST_F(PrintTextTest, EachGlyphLandsInTheLeftOfItsQuadAndThePenAdvances) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.glyphs = true}));
  const struct {
    const char* text;
    int drawable;
  } cases[] = {{"8", 1}, {"0.5", 3}, {"-7,2", 4}, {"\xC4", 1}, {"1\t2", 2}};
  for (const auto& c : cases) {
    PrepareTextFrame();
    PrintText(c.text, -1.0f, 0.5f);
    const std::array<GLfloat, 16> pen = Modelview();
    EXPECT_NEAR(pen[12], -1.0f + 0.32f * static_cast<float>(c.drawable), 1e-5) << c.text;
    EXPECT_NEAR(pen[13], 0.5f, 1e-6) << c.text;
    EXPECT_NEAR(pen[14], -22.0f, 1e-6) << c.text;

    const Ink ink = InkOf(Read());
    const PixelPoint low = Project(-1.0, 0.5, -22);
    // The last glyph's ink keeps to the left 0.32 of its 0.52 quad.
    const PixelPoint high = Project(-1.0 + 0.32 * c.drawable, 0.5 + 0.52, -22);
    EXPECT_GT(ink.lit, 10) << c.text << " draws something";
    EXPECT_GE(ink.left, static_cast<int>(low.x) - 1) << c.text;
    EXPECT_GE(ink.bottom, static_cast<int>(low.y) - 1) << c.text;
    EXPECT_LE(ink.right, static_cast<int>(high.x) + 1) << c.text;
    EXPECT_LE(ink.top, static_cast<int>(high.y) + 1) << c.text;
  }
}

TEST_F(PrintTextTest, ControlCodesAreSkippedAndBlanksAdvance) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.glyphs = true}));
  PrepareTextFrame();
  PrintText("12", 0.0f, 0.0f);
  const Frame plain = Read();
  PrepareTextFrame();
  PrintText("1\t\n2", 0.0f, 0.0f);
  const Frame withControls = Read();
  EXPECT_EQ(plain.rgb, withControls.rgb) << "a tab and a line feed draw nothing and do not move the pen";

  PrepareTextFrame();
  PrintText("   ", 0.0f, 0.0f);
  EXPECT_EQ(InkOf(Read()).lit, 0) << "blanks draw no ink";
  EXPECT_NEAR(Modelview()[12], 0.96f, 1e-5) << "three blanks move the pen by 3 x 0.32";
}

TEST_F(PrintTextTest, EmptyTextStillPlacesThePenAndBindsTheGlyphs) {
  ASSERT_NO_FATAL_FAILURE(OpenWith({.glyphs = true}));
  glBindTexture(GL_TEXTURE_2D, 0);
  PrintText("", 1.5f, -2.0f);
  const std::array<GLfloat, 16> m = Modelview();
  const std::array<GLfloat, 16> translation{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1.5f, -2.0f, -22.0f, 1};
  EXPECT_EQ(m, translation);
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), PanelTextures[TextureAsset::GlyphTexture]);
  EXPECT_NE(bound, 0);
}

}  // namespace
}  // namespace panel::test
