#include "tests/render/frame_fixture.h"

#include <cmath>
#include <fstream>
#include <iterator>

#include "render/glyph_font.h"
#include "render/panel_frame.h"
#include "render/texture_assets.h"
#include "tests/support/bmp_file.h"
#include "win32_api.h"

namespace panel::test {

namespace {

constexpr const char* kPanelSettings =
    "[WINDOW]\r\nX=0\r\nY=0\r\n[WINSIZE]\r\nWIDTH=400\r\nHEIGHT=400\r\n[WINBORDER]\r\nACTIVE=N\r\n";

enum class Kind { Face, Needle, Mask, Glyphs, Overlay };

Kind KindOf(TextureAsset asset) {
  switch (asset) {
    case TextureAsset::TorqueFace:
    case TextureAsset::PropellerFace:
    case TextureAsset::NhNlFace:
    case TextureAsset::IttFace: return Kind::Face;
    case TextureAsset::NeedleMask:
    case TextureAsset::SpoolNeedleMask: return Kind::Mask;
    case TextureAsset::Needle:
    case TextureAsset::NlNeedle:
    case TextureAsset::NhNeedle: return Kind::Needle;
    case TextureAsset::GlyphTexture: return Kind::Glyphs;
    case TextureAsset::SetPositionTexture:
    case TextureAsset::SetSizeTexture: return Kind::Overlay;
  }
  return Kind::Face;
}

bool Chosen(const PictureChoice& choice, Kind kind) {
  switch (kind) {
    case Kind::Face: return choice.faces;
    case Kind::Needle:
    case Kind::Mask: return choice.needles;
    case Kind::Glyphs: return choice.glyphs;
    case Kind::Overlay: return choice.overlays;
  }
  return false;
}

std::string GeneratedPicture(const char* name) {
  std::ifstream in(std::string(PANEL_RENDER_ASSET_DIR) + "/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

void FrameFixture::OpenWith(const PictureChoice& pictures) {
  Start(kPanelSettings);
  for (TextureAsset asset : kTextureAssets) {
    const Kind kind = KindOf(asset);
    std::string bytes;
    if (Chosen(pictures, kind)) {
      bytes = GeneratedPicture(AssetFileName(asset));
      ASSERT_FALSE(bytes.empty()) << "generated picture " << AssetFileName(asset) << " in " << PANEL_RENDER_ASSET_DIR;
    } else {
      const std::uint8_t level = kind == Kind::Mask ? 255 : 0;
      bytes = SolidBmpFile(8, 8, level, level, level);
    }
    Folder().Write(AssetFileName(asset), bytes);
  }
  // The faces the dials show under an aircraft's limits.
  if (pictures.faces) {
    for (DialRow row : {DialRow::Torque, DialRow::Propeller, DialRow::Itt, DialRow::NhNl}) {
      const std::string bytes = GeneratedPicture(PlainFaceFileName(row));
      ASSERT_FALSE(bytes.empty()) << "generated picture " << PlainFaceFileName(row);
      Folder().Write(PlainFaceFileName(row), bytes);
    }
  }
  ASSERT_TRUE(Open());
}

void FrameFixture::OpenWithoutPictures() {
  StartWithoutPictures();
  ASSERT_TRUE(Open());
}

void FrameFixture::StartWithoutPictures() { Start(kPanelSettings); }

Frame FrameFixture::Read() const {
  Frame frame{kSize, kSize, std::vector<std::uint8_t>(static_cast<std::size_t>(kSize) * kSize * 3)};
  glFinish();
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, kSize, kSize, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
  return frame;
}

PixelPoint FrameFixture::Project(double x, double y, double z) {
  // 45 degrees vertical field of view, aspect 1.
  const double f = 1.0 / std::tan(22.5 * 3.14159265358979323846 / 180.0);
  return {(x * f / -z + 1.0) * kSize / 2.0, (y * f / -z + 1.0) * kSize / 2.0};
}

void FrameFixture::PrepareTextFrame() {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glDisable(GL_DEPTH_TEST);
  glColor3f(1.0f, 1.0f, 1.0f);
}

ExpectedReadouts ZeroReadouts(char separator) {
  const std::string zero = std::string("0") + separator + "0";
  return {{{zero, -2.74f, 4.98f},
           {zero, 1.92f, 4.98f},
           {zero, -2.74f, 0.55f},
           {zero, 1.92f, 0.55f},
           {"0", -2.95f, -3.85f},
           {"0", 1.68f, -3.85f},
           {zero, -2.74f, -8.48f},
           {zero, 1.92f, -8.48f}}};
}

void FrameFixture::ExpectReadouts(const char* what, const EngineReadings& readings,
                                  const ExpectedReadouts& expected) {
  DrawPanel(readings);
  const Frame drawn = Read();
  PrepareTextFrame();
  for (const ExpectedReadout& readout : expected) PrintText(readout.text, readout.x, readout.y);
  const Frame wanted = Read();

  int lit = 0;
  int differing = 0;
  int firstX = -1;
  int firstY = -1;
  for (int y = 0; y < kSize; ++y) {
    for (int x = 0; x < kSize; ++x) {
      if (wanted.Brightness(x, y) > 0) ++lit;
      for (int c = 0; c < 3; ++c) {
        if (std::abs(drawn.At(x, y)[c] - wanted.At(x, y)[c]) > 2) {
          if (differing++ == 0) {
            firstX = x;
            firstY = y;
          }
          break;
        }
      }
    }
  }
  EXPECT_GT(lit, 100) << what << ": the expected readouts light up pixels";
  std::string texts;
  for (const ExpectedReadout& readout : expected) texts += " \"" + readout.text + "\"";
  EXPECT_EQ(differing, 0) << what << ": pixels differing from the expected readouts" << texts
                          << "; first at (" << firstX << ", " << firstY << ")";
}

}  // namespace panel::test
