#include "tools/assets/panel_preview.h"

#include <numbers>
#include <stdexcept>
#include <string>

#include "render/panel_math.h"
#include "tools/assets/canvas.h"

namespace panel::assets {

namespace {

struct View {
  cairo_t* cr;
  double originX;
  double originY;
  double unitPixels;
};

// Draws image over the square of half-size half centred at (x, y) of the
// dial plane, turned clockwise by angle degrees, with the given operator.
// Only the part of the image between s0..s1 and t0..t1 (texture
// coordinates, t upwards) is used when a cell is wanted.
void PaintQuad(const View& view, cairo_surface_t* image, double x, double y, double half,
               double angle, cairo_operator_t op, double s0 = 0, double s1 = 1, double t0 = 0,
               double t1 = 1) {
  const double width = cairo_image_surface_get_width(image);
  const double height = cairo_image_surface_get_height(image);
  cairo_t* cr = view.cr;
  cairo_save(cr);
  cairo_translate(cr, view.originX + x * view.unitPixels, view.originY - y * view.unitPixels);
  cairo_rotate(cr, angle * std::numbers::pi / 180);
  // Quad corners are (-half, -half) .. (half, half); map the texture part on it.
  const double side = 2 * half * view.unitPixels;
  cairo_rectangle(cr, -side / 2, -side / 2, side, side);
  cairo_clip(cr);
  cairo_translate(cr, -side / 2, -side / 2);
  cairo_scale(cr, side / ((s1 - s0) * width), side / ((t1 - t0) * height));
  cairo_set_source_surface(cr, image, -s0 * width, -(1 - t1) * height);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_set_operator(cr, op);
  cairo_paint(cr);
  cairo_restore(cr);
}

void PrintText(const View& view, cairo_surface_t* glyphs, const Readout& readout) {
  const double k = kTextToDialScale;
  double x = readout.x;
  for (char c : readout.text) {
    const auto cell = GlyphCellOf(static_cast<unsigned char>(c));
    if (!cell) continue;
    const double s0 = cell->column / 16.0;
    const double t1 = 1 - cell->row / 16.0;
    PaintQuad(view, glyphs, (x + kGlyphSize / 2) * k, (readout.y + kGlyphSize / 2) * k,
              kGlyphSize / 2 * k, 0, CAIRO_OPERATOR_ADD, s0, s0 + 1 / 16.0, t1 - 1 / 16.0, t1);
    x += kGlyphAdvance;
  }
}

// The overlay drawn in green: its red and blue removed.
Surface GreenOnly(const RgbImage& image) {
  RgbImage green = image;
  for (std::size_t i = 0; i < green.pixels.size(); i += 3) {
    green.pixels[i] = 0;
    green.pixels[i + 2] = 0;
  }
  return FromRgbImage(green);
}

}  // namespace

PanelPreview::PanelPreview(const std::filesystem::path& folder) {
  for (TextureAsset asset : kTextureAssets) {
    const std::string path = (folder / AssetFileName(asset)).string();
    auto image = LoadBitmapFile(path.c_str());
    if (!image) throw std::runtime_error("cannot read " + path);
    pictures_[static_cast<std::size_t>(asset)] = std::move(*image);
  }
}

const RgbImage& PanelPreview::Picture(TextureAsset asset) const {
  return pictures_[static_cast<std::size_t>(asset)];
}

void PanelPreview::Draw(cairo_t* context, const PreviewFrame& frame, double originX,
                        double originY, double unitPixels) const {
  const View view{context, originX, originY, unitPixels};
  auto surface = [this](TextureAsset asset) { return FromRgbImage(Picture(asset)); };
  const Surface needle = surface(TextureAsset::Needle);
  const Surface needleMask = surface(TextureAsset::NeedleMask);
  const Surface spoolMask = surface(TextureAsset::SpoolNeedleMask);
  const Surface nhNeedle = surface(TextureAsset::NhNeedle);
  const Surface nlNeedle = surface(TextureAsset::NlNeedle);
  const Surface glyphs = surface(TextureAsset::GlyphTexture);
  const auto& r = frame.readings;

  auto dial = [&](cairo_surface_t* face, cairo_surface_t* mask, cairo_surface_t* picture,
                  DialRow row, float left, float right) {
    for (Column column : {Column::Left, Column::Right}) {
      const double x = DialCentreX(column);
      const double y = DialRowY(row);
      const float angle = column == Column::Left ? left : right;
      if (face) PaintQuad(view, face, x, y, kFaceHalfSize, 0, CAIRO_OPERATOR_ADD);
      PaintQuad(view, mask, x, y, kNeedleHalfSize, angle, CAIRO_OPERATOR_MULTIPLY);
      PaintQuad(view, picture, x, y, kNeedleHalfSize, angle, CAIRO_OPERATOR_ADD);
    }
  };
  auto print = [&](const Readout& left, const Readout& right) {
    PrintText(view, glyphs.get(), left);
    PrintText(view, glyphs.get(), right);
  };

  cairo_set_source_rgb(context, 0, 0, 0);
  cairo_paint(context);

  const Surface torqueFace = surface(TextureAsset::TorqueFace);
  dial(torqueFace.get(), needleMask.get(), needle.get(), DialRow::Torque, TorqueNeedleAngle(r[0]),
       TorqueNeedleAngle(r[1]));
  const double overlayHalf = kDialPlaneZ / kOverlayPlaneZ;
  if (frame.setPosition) {
    const Surface overlay = GreenOnly(Picture(TextureAsset::SetPositionTexture));
    PaintQuad(view, overlay.get(), 0, 0, overlayHalf, 0, CAIRO_OPERATOR_ADD);
  }
  if (frame.setSize) {
    const Surface overlay = GreenOnly(Picture(TextureAsset::SetSizeTexture));
    PaintQuad(view, overlay.get(), 0, 0, overlayHalf, 0, CAIRO_OPERATOR_ADD);
  }
  print(TorqueReadout(r[0], Column::Left, '.'), TorqueReadout(r[1], Column::Right, '.'));

  const Surface propellerFace = surface(TextureAsset::PropellerFace);
  dial(propellerFace.get(), needleMask.get(), needle.get(), DialRow::Propeller,
       PropellerNeedleAngle(r[2]), PropellerNeedleAngle(r[3]));
  print(PropellerReadout(r[2], Column::Left, '.'), PropellerReadout(r[3], Column::Right, '.'));

  const Surface ittFace = surface(TextureAsset::IttFace);
  dial(ittFace.get(), needleMask.get(), needle.get(), DialRow::Itt, IttNeedleAngle(r[4]),
       IttNeedleAngle(r[5]));
  print(IttReadout(r[4], Column::Left), IttReadout(r[5], Column::Right));

  const Surface spoolFace = surface(TextureAsset::NhNlFace);
  dial(spoolFace.get(), spoolMask.get(), nhNeedle.get(), DialRow::NhNl, SpoolNeedleAngle(r[6]),
       SpoolNeedleAngle(r[8]));
  dial(nullptr, spoolMask.get(), nlNeedle.get(), DialRow::NhNl, SpoolNeedleAngle(r[7]),
       SpoolNeedleAngle(r[9]));
  print(NhReadout(r[6], Column::Left, '.'), NhReadout(r[8], Column::Right, '.'));
}

}  // namespace panel::assets
