// Reading the generated pictures the way the panel shows them: a face
// spans the face quad upright, a needle picture spans the needle quad
// turned clockwise by the needle angle about the dial centre.
#pragma once

#include <cstdint>
#include <string>

#include "render/bmp_image.h"
#include "render/texture_assets.h"

namespace panel::test {

// The generated picture of a texture; fails the test when it is missing.
RgbImage LoadAsset(TextureAsset asset);

struct Rgb {
  int r;
  int g;
  int b;
  int Min() const;
  int Max() const;
};

// The face pixel under the dial-plane point (x, y) relative to the dial
// centre, y upwards, in face half-widths.
Rgb FaceAt(const RgbImage& face, double x, double y);

// The point at radius r on the ray of a needle at angle (degrees clockwise
// from nine o'clock), y upwards.
void RayPoint(double angle, double r, double& x, double& y);

// The pixel of a needle picture (or mask) that the panel, turning the
// needle quad by angle, puts at the dial-plane point (x, y).
Rgb NeedleAt(const RgbImage& needle, double angle, double x, double y);

}  // namespace panel::test
