#include "tools/assets/contact_sheet.h"

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

#include "render/panel_math.h"
#include "tools/assets/canvas.h"
#include "tools/assets/icon.h"
#include "tools/assets/panel_preview.h"

namespace panel::assets {

namespace {

struct Scene {
  const char* caption;
  PreviewFrame frame;
};

const Scene kScenes[] = {
    {"Engines off", {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, false, false}},
    {"Cruise",
     {{0.724, 0.701, 0.82, 0.821, 718 / kIttShownPerReading, 734.6 / kIttShownPerReading, 88.5,
       84.0, 88.1, 83.2},
      false, false}},
    {"Take-off, set-position mode on",
     {{1.002, 0.987, 1.0, 0.998, 786 / kIttShownPerReading, 803 / kIttShownPerReading, 99.96,
       98.4, 97.7, 99.1},
      true, false}},
};

constexpr double kUnitPixels = 105;
constexpr double kPanelHalfWidth = 2.05;
constexpr double kPanelHalfHeight = 3.95;  // what a square window shows at 45 degrees
constexpr double kMargin = 24;
constexpr double kCaption = 30;
constexpr double kTile = 200;

void Caption(cairo_t* cr, const Font& font, const std::string& text, double x, double y,
             double size) {
  cairo_set_source_rgb(cr, 0.85, 0.86, 0.88);
  font.AddText(cr, text, x, y, size);
  cairo_fill(cr);
}

void PaintPicture(cairo_t* cr, cairo_surface_t* picture, double x, double y, double side) {
  const double width = cairo_image_surface_get_width(picture);
  cairo_save(cr);
  cairo_rectangle(cr, x, y, side, side);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_scale(cr, side / width, side / width);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), side < width ? CAIRO_FILTER_GOOD
                                                              : CAIRO_FILTER_NEAREST);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace

void WriteContactSheet(const std::filesystem::path& folder, const std::filesystem::path& png,
                       const AssetFonts& fonts) {
  const PanelPreview preview(folder);
  const double panelWidth = 2 * kPanelHalfWidth * kUnitPixels;
  const double panelHeight = 2 * kPanelHalfHeight * kUnitPixels;
  const int columns = 6;
  const double width = kMargin + 3 * (panelWidth + kMargin);
  const double tilesTop = kMargin + kCaption + panelHeight + kMargin;
  const double height = tilesTop + 2 * (kCaption + kTile + kMargin) + kCaption + 4 * 32 + kMargin;

  Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width),
                                           static_cast<int>(height)));
  Context context(cairo_create(sheet.get()));
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0.17, 0.18, 0.20);
  cairo_paint(cr);

  for (int i = 0; i < 3; ++i) {
    const double left = kMargin + i * (panelWidth + kMargin);
    Caption(cr, fonts.bold, kScenes[i].caption, left, kMargin + 20, 19);
    cairo_save(cr);
    cairo_rectangle(cr, left, kMargin + kCaption, panelWidth, panelHeight);
    cairo_clip(cr);
    preview.Draw(cr, kScenes[i].frame, left + panelWidth / 2, kMargin + kCaption + panelHeight / 2,
                 kUnitPixels);
    cairo_restore(cr);
  }

  const double tileGap = (width - 2 * kMargin - columns * kTile) / (columns - 1);
  for (std::size_t i = 0; i < kTextureAssets.size(); ++i) {
    const double x = kMargin + static_cast<double>(i % columns) * (kTile + tileGap);
    const double y = tilesTop + static_cast<double>(i / columns) * (kCaption + kTile + kMargin);
    Caption(cr, fonts.regular, AssetFileName(kTextureAssets[i]), x, y + 20, 17);
    const Surface picture = FromRgbImage(preview.Picture(kTextureAssets[i]));
    PaintPicture(cr, picture.get(), x, y + kCaption, kTile);
  }

  const double iconTop = tilesTop + 2 * (kCaption + kTile + kMargin);
  Caption(cr, fonts.regular, std::string(kIconFileName) + " (actual size and 4x)", kMargin,
          iconTop + 20, 17);
  double x = kMargin;
  for (const RgbaImage& icon : IconPictures()) {
    Surface picture = NewSurface(icon.width, icon.height);
    cairo_surface_flush(picture.get());
    unsigned char* data = cairo_image_surface_get_data(picture.get());
    const int stride = cairo_image_surface_get_stride(picture.get());
    for (int row = 0; row < icon.height; ++row) {
      for (int col = 0; col < icon.width; ++col) {
        const std::uint8_t* p =
            icon.pixels.data() + (static_cast<std::size_t>(icon.height - 1 - row) * icon.width +
                                  col) * 4;
        const unsigned a = p[3];
        const auto premultiply = [a](unsigned v) { return (v * a + 127) / 255; };
        const std::uint32_t argb = (a << 24) | (premultiply(p[0]) << 16) |
                                   (premultiply(p[1]) << 8) | premultiply(p[2]);
        std::memcpy(data + row * stride + col * 4, &argb, 4);
      }
    }
    cairo_surface_mark_dirty(picture.get());
    PaintPicture(cr, picture.get(), x, iconTop + kCaption, icon.width);
    x += icon.width + kMargin;
    PaintPicture(cr, picture.get(), x, iconTop + kCaption, icon.width * 4);
    x += icon.width * 4 + kMargin;
  }

  cairo_surface_flush(sheet.get());
  if (cairo_surface_write_to_png(sheet.get(), png.string().c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + png.string());
  }
}

}  // namespace panel::assets
