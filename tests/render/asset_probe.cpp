/*
 * Turns dial-plane points into pixels of the generated pictures. FaceAt and NeedleAt scale a point
 * from -half size..half size to 0..1 and leave the lookup to PixelAtTexture; NeedleAt first undoes
 * the needle's rotation.
 */
#include "tests/render/asset_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "render/panel_math.h"

namespace panel::test {

namespace {

// At s = 1 a 256-pixel width gives column 256, which the clamp brings back to 255.
Rgb PixelAtTexture(const RgbImage& image, double s, double t) {
  const int x = std::clamp(static_cast<int>(std::floor(s * image.width)), 0, image.width - 1);
  const int y = std::clamp(static_cast<int>(std::floor(t * image.height)), 0, image.height - 1);
  const std::uint8_t* p = PixelAt(image, x, y);
  return {p[0], p[1], p[2]};
}

}  // namespace

RgbImage LoadAsset(TextureAsset asset) {
  const std::string path = std::string(PANEL_ASSET_DIR) + "/" + AssetFileName(asset);
  auto image = LoadBitmapFile(path.c_str());
  EXPECT_TRUE(image.has_value()) << path;
  return image ? std::move(*image) : RgbImage{};
}

int Rgb::Min() const { return std::min({r, g, b}); }
int Rgb::Max() const { return std::max({r, g, b}); }

Rgb FaceAt(const RgbImage& face, double x, double y) {
  return PixelAtTexture(face, (x / kFaceHalfSize + 1) / 2, (y / kFaceHalfSize + 1) / 2);
}

void RayPoint(double angle, double r, double& x, double& y) {
  const double a = angle * std::numbers::pi / 180;
  // Angle 0 gives (-r, 0) and 90 gives (0, r).
  x = -r * std::cos(a);
  y = r * std::sin(a);
}

Rgb NeedleAt(const RgbImage& needle, double angle, double x, double y) {
  // The panel turns quad vertices by -angle about +z; undo that.
  const double a = angle * std::numbers::pi / 180;
  // At 90 degrees the point (0, r) goes back to (-r, 0), where the unturned picture has its needle
  // ray.
  const double qx = x * std::cos(a) - y * std::sin(a);
  const double qy = x * std::sin(a) + y * std::cos(a);
  return PixelAtTexture(needle, (qx / kNeedleHalfSize + 1) / 2, (qy / kNeedleHalfSize + 1) / 2);
}

}  // namespace panel::test
