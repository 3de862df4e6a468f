// The generated faces and needles agree with the angles the panel computes:
// a needle turned for a value lies on the ray that crosses that value's
// graduation.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "render/panel_math.h"
#include "tests/render/asset_probe.h"
#include "tools/assets/dial_faces.h"
#include "tools/assets/needles.h"

namespace panel::test {
namespace {

using assets::kMinorTickInnerRadius;
using assets::kTickOuterRadius;
using assets::NeedleShape;

struct NeedleUse {
  TextureAsset picture;
  TextureAsset mask;
  NeedleShape shape;
};

struct Dial {
  const char* name;
  TextureAsset face;
  float (*angle)(double reading);
  double shownPerReading;
  std::vector<double> shownValues;
  std::vector<NeedleUse> needles;
};

const std::vector<Dial>& Dials() {
  static const NeedleUse main{TextureAsset::Needle, TextureAsset::NeedleMask, NeedleShape::Main};
  static const std::vector<Dial> dials = {
      {"torque", TextureAsset::TorqueFace, TorqueNeedleAngle, 100, {0, 35, 60, 105, 120}, {main}},
      {"propeller", TextureAsset::PropellerFace, PropellerNeedleAngle, 100, {0, 60, 95, 120},
       {main}},
      {"ITT", TextureAsset::IttFace, IttNeedleAngle, 0.357,
       {0, 200, 350, 450, 600, 750, 850, 1000, 1200}, {main}},
      {"NH/NL", TextureAsset::NhNlFace, SpoolNeedleAngle, 1, {0, 55, 100, 110},
       {{TextureAsset::NhNeedle, TextureAsset::SpoolNeedleMask, NeedleShape::Nh},
        {TextureAsset::NlNeedle, TextureAsset::SpoolNeedleMask, NeedleShape::Nl}}},
  };
  return dials;
}

bool IsWhite(const Rgb& pixel) { return pixel.Min() >= 160; }

// Centres of the white stretches on the ring of radius r between two angles.
std::vector<double> WhiteRunCentres(const RgbImage& face, double r, double from, double to) {
  constexpr double kStep = 0.05;
  std::vector<double> centres;
  double runStart = std::numeric_limits<double>::quiet_NaN();
  for (double a = from; a <= to; a += kStep) {
    double x, y;
    RayPoint(a, r, x, y);
    const bool white = IsWhite(FaceAt(face, x, y));
    if (white && std::isnan(runStart)) runStart = a;
    if (!white && !std::isnan(runStart)) {
      centres.push_back((runStart + a - kStep) / 2);
      runStart = std::numeric_limits<double>::quiet_NaN();
    }
  }
  return centres;
}

TEST(DialAssetsTest, EachValuesGraduationLiesOnItsNeedleRay) {
  const double probe = (kMinorTickInnerRadius + kTickOuterRadius) / 2;
  for (const Dial& dial : Dials()) {
    const RgbImage face = LoadAsset(dial.face);
    ASSERT_GT(face.width, 0) << dial.name;
    for (double value : dial.shownValues) {
      const double angle = dial.angle(value / dial.shownPerReading);
      const std::vector<double> centres = WhiteRunCentres(face, probe, angle - 6, angle + 6);
      ASSERT_FALSE(centres.empty()) << dial.name << " " << value << ": no graduation near "
                                    << angle << " degrees";
      double nearest = centres.front();
      for (double c : centres) {
        if (std::abs(c - angle) < std::abs(nearest - angle)) nearest = c;
      }
      EXPECT_NEAR(nearest, angle, 0.5) << dial.name << " " << value
                                       << ": nearest graduation off the needle ray";
      for (double r = kMinorTickInnerRadius + 0.01; r < kTickOuterRadius - 0.005; r += 0.01) {
        double x, y;
        RayPoint(angle, r, x, y);
        EXPECT_TRUE(IsWhite(FaceAt(face, x, y)))
            << dial.name << " " << value << ": ray at " << angle << " degrees not white at r " << r;
      }
    }
  }
}

TEST(DialAssetsTest, TurnedNeedlesLieOnTheRayOfTheirAngle) {
  for (const Dial& dial : Dials()) {
    for (const NeedleUse& use : dial.needles) {
      const RgbImage picture = LoadAsset(use.picture);
      const RgbImage mask = LoadAsset(use.mask);
      ASSERT_GT(picture.width, 0);
      ASSERT_GT(mask.width, 0);
      const double tip = assets::NeedleTipRadius(use.shape);
      for (double value : dial.shownValues) {
        const double angle = dial.angle(value / dial.shownPerReading);
        std::vector<double> onRay = {0.15, 0.2, 0.25, 0.3, 0.35, 0.4};
        for (double r : onRay) {
          double x, y;
          RayPoint(angle, r, x, y);
          EXPECT_GE(NeedleAt(picture, angle, x, y).Max(), 150)
              << dial.name << " " << value << ": needle missing at r " << r;
          EXPECT_LE(NeedleAt(mask, angle, x, y).Max(), 60)
              << dial.name << " " << value << ": mask open at r " << r;
        }
        double x, y;
        RayPoint(angle, tip - 0.05, x, y);
        EXPECT_GE(NeedleAt(picture, angle, x, y).Max(), 150)
            << dial.name << " " << value << ": needle tip missing";
        for (double off : {-8.0, 8.0}) {
          for (double r : {0.3, 0.6, 0.8}) {
            RayPoint(angle + off, r, x, y);
            EXPECT_LE(NeedleAt(picture, angle, x, y).Max(), 10)
                << dial.name << " " << value << ": needle seen " << off << " degrees off";
            EXPECT_GE(NeedleAt(mask, angle, x, y).Min(), 245)
                << dial.name << " " << value << ": mask closed " << off << " degrees off";
          }
        }
      }
    }
  }
}

TEST(DialAssetsTest, MasksLeaveEverythingButTheNeedleOpen) {
  // The quads reach into the neighbouring dials when turned; there a mask
  // must multiply by one and a needle picture add nothing.
  for (TextureAsset asset : {TextureAsset::NeedleMask, TextureAsset::SpoolNeedleMask}) {
    const RgbImage mask = LoadAsset(asset);
    for (double angle = 0; angle < 360; angle += 15) {
      double x, y;
      RayPoint(angle + 90, 0.9, x, y);
      EXPECT_EQ(NeedleAt(mask, 0, x, y).Min(), 255) << AssetFileName(asset) << " at " << angle;
    }
  }
  for (TextureAsset asset : {TextureAsset::Needle, TextureAsset::NhNeedle, TextureAsset::NlNeedle}) {
    const RgbImage needle = LoadAsset(asset);
    for (double angle = 0; angle < 360; angle += 15) {
      double x, y;
      RayPoint(angle + 90, 0.9, x, y);
      EXPECT_EQ(NeedleAt(needle, 0, x, y).Max(), 0) << AssetFileName(asset) << " at " << angle;
    }
  }
}

TEST(DialAssetsTest, ReadoutWindowHoldsEveryReadoutOfItsRow) {
  // Readouts printed for both columns must land inside the face's dark window.
  for (const assets::DialFace& face : assets::DialFaces()) {
    const assets::Box window = assets::ReadoutWindow(face);
    const RgbImage picture = LoadAsset(face.asset);
    for (double reading : face.sampleReadings) {
      for (Column column : {Column::Left, Column::Right}) {
        const Readout readout = face.readout(reading, column);
        const double left = readout.x * kTextToDialScale - DialCentreX(column);
        const double bottom = readout.y * kTextToDialScale - DialRowY(face.row);
        const double right = left + readout.text.size() * kGlyphAdvance * kTextToDialScale;
        const double top = bottom + kGlyphSize * kTextToDialScale;
        EXPECT_LT(window.left, left + 0.02) << readout.text;
        EXPECT_GT(window.right, right - 0.1) << readout.text;
        EXPECT_LT(window.bottom, bottom + 0.07) << readout.text;
        EXPECT_GT(window.top, top - 0.07) << readout.text;
        // Dark where the digits land.
        const double midY = (bottom + top) / 2;
        for (double x = left + 0.03; x < right - 0.1; x += 0.02) {
          EXPECT_LE(FaceAt(picture, x, midY).Max(), 20) << readout.text << " at x " << x;
        }
      }
    }
  }
}

}  // namespace
}  // namespace panel::test
