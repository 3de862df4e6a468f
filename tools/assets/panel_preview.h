// A frame of the panel composed on the CPU from the asset files the way the
// panel draws it: faces and needle colours added, needle masks multiplied,
// overlays tinted green, readouts printed from the glyph grid; seen through
// the panel's perspective, which maps the text plane into the dial plane by
// 9.5/22. Used to look at the pictures together as a pilot sees them.
#pragma once

#include <array>
#include <filesystem>

#include <cairo.h>

#include "render/bmp_image.h"
#include "render/texture_assets.h"

namespace panel::assets {

// Raw readings of one frame, in the order Torque1, Torque2, PropRPM1,
// PropRPM2, ITT1, ITT2, NH1, NL1, NH2, NL2.
using PreviewReadings = std::array<double, 10>;

struct PreviewFrame {
  PreviewReadings readings{};
  bool setPosition = false;
  bool setSize = false;
};

class PanelPreview {
 public:
  // Loads the twelve pictures from folder; raises std::runtime_error when
  // one is missing or undecodable.
  explicit PanelPreview(const std::filesystem::path& folder);

  // Draws the frame into context, with the eye-space point (0, 0) of the
  // dial plane at (originX, originY) and unitPixels pixels a dial unit.
  void Draw(cairo_t* context, const PreviewFrame& frame, double originX, double originY,
            double unitPixels) const;

  const RgbImage& Picture(TextureAsset asset) const;

 private:
  std::array<RgbImage, kTextureAssetCount> pictures_;
};

}  // namespace panel::assets
