#include "tools/assets/icon.h"

#include <numbers>
#include <stdexcept>
#include <string>

#include "tools/assets/canvas.h"

namespace panel::assets {

namespace {

void AddRoundedSquare(cairo_t* cr, double half, double radius) {
  const double pi = std::numbers::pi;
  cairo_new_sub_path(cr);
  cairo_arc(cr, half - radius, -half + radius, radius, -pi / 2, 0);
  cairo_arc(cr, half - radius, half - radius, radius, 0, pi / 2);
  cairo_arc(cr, -half + radius, half - radius, radius, pi / 2, pi);
  cairo_arc(cr, -half + radius, -half + radius, radius, pi, 3 * pi / 2);
  cairo_close_path(cr);
}

// Nose up; the picture spans -1 to 1.
void AddAeroplane(cairo_t* cr) {
  // Fuselage.
  cairo_save(cr);
  cairo_scale(cr, 0.085, 0.86);
  cairo_arc(cr, 0, 0, 1, 0, 2 * std::numbers::pi);
  cairo_restore(cr);
  // Straight wing, slightly tapered.
  cairo_move_to(cr, -0.94, -0.12);
  cairo_line_to(cr, 0.94, -0.12);
  cairo_line_to(cr, 0.94, 0.0);
  cairo_line_to(cr, 0.12, 0.08);
  cairo_line_to(cr, -0.12, 0.08);
  cairo_line_to(cr, -0.94, 0.0);
  cairo_close_path(cr);
  // Engine nacelles reaching ahead of the wing, with propeller discs.
  for (double x : {-0.40, 0.40}) {
    cairo_rectangle(cr, x - 0.06, -0.42, 0.12, 0.56);
    cairo_rectangle(cr, x - 0.25, -0.50, 0.50, 0.06);
  }
  // Tailplane.
  cairo_move_to(cr, -0.36, 0.64);
  cairo_line_to(cr, 0.36, 0.64);
  cairo_line_to(cr, 0.36, 0.75);
  cairo_line_to(cr, -0.36, 0.75);
  cairo_close_path(cr);
  cairo_fill(cr);
}

Surface DrawIconSurface(int size) {
  Surface surface = NewSurface(size, size);
  Context context = NewCentredContext(surface.get(), 1.0);
  cairo_t* cr = context.get();
  Pattern tile(cairo_pattern_create_linear(0, -1, 0, 1));
  cairo_pattern_add_color_stop_rgb(tile.get(), 0, 0.12, 0.30, 0.58);
  cairo_pattern_add_color_stop_rgb(tile.get(), 1, 0.04, 0.11, 0.26);
  cairo_set_source(cr, tile.get());
  AddRoundedSquare(cr, 1.0, 0.3);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0.97, 0.97, 0.97);
  cairo_scale(cr, 0.88, 0.88);
  AddAeroplane(cr);
  return surface;
}

void WriteIconPng(int size, const std::filesystem::path& path) {
  const std::string png = path.string();
  if (cairo_surface_write_to_png(DrawIconSurface(size).get(), png.c_str()) != CAIRO_STATUS_SUCCESS) {
    throw std::runtime_error("cannot write " + png);
  }
}

}  // namespace

RgbaImage DrawIcon(int size) { return ToRgbaImage(DrawIconSurface(size).get()); }

void WriteIconPngs(const std::filesystem::path& folder) {
  for (int size : kIconPngSizes) {
    const std::string edge = std::to_string(size);
    const std::filesystem::path apps = folder / (edge + "x" + edge) / "apps";
    std::filesystem::create_directories(apps);
    WriteIconPng(size, apps / "engine-panel.png");
  }
}

void WriteWebIcons(const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  for (int size : kWebIconSizes) WriteIconPng(size, folder / ("icon-" + std::to_string(size) + ".png"));
}

std::vector<RgbaImage> IconPictures() { return {DrawIcon(16), DrawIcon(32)}; }

}  // namespace panel::assets
