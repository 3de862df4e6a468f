#include "tools/assets/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <stdexcept>

namespace panel::assets {

struct Font::Handles {
  struct LibraryRelease {
    void operator()(FT_Library library) const { FT_Done_FreeType(library); }
  };
  struct FaceRelease {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
  };
  // Declared first so that it goes last.
  std::unique_ptr<FT_LibraryRec_, LibraryRelease> library;
  std::unique_ptr<FT_FaceRec_, FaceRelease> face;
};

namespace {

// Outline decomposition into a cairo path, in font units scaled by scale and
// flipped (font y grows upwards), with the origin at (x, y).
struct PathSink {
  cairo_t* context;
  double x;
  double y;
  double scale;
  double lastX = 0;
  double lastY = 0;

  double X(const FT_Vector* v) const { return x + static_cast<double>(v->x) * scale; }
  double Y(const FT_Vector* v) const { return y - static_cast<double>(v->y) * scale; }
};

int MoveTo(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PathSink*>(user);
  cairo_close_path(sink.context);
  sink.lastX = sink.X(to);
  sink.lastY = sink.Y(to);
  cairo_move_to(sink.context, sink.lastX, sink.lastY);
  return 0;
}

int LineTo(const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PathSink*>(user);
  sink.lastX = sink.X(to);
  sink.lastY = sink.Y(to);
  cairo_line_to(sink.context, sink.lastX, sink.lastY);
  return 0;
}

int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PathSink*>(user);
  // The quadratic curve as the cubic that traces it.
  const double cx = sink.X(control);
  const double cy = sink.Y(control);
  const double ex = sink.X(to);
  const double ey = sink.Y(to);
  cairo_curve_to(sink.context, sink.lastX + 2.0 / 3.0 * (cx - sink.lastX),
                 sink.lastY + 2.0 / 3.0 * (cy - sink.lastY), ex + 2.0 / 3.0 * (cx - ex),
                 ey + 2.0 / 3.0 * (cy - ey), ex, ey);
  sink.lastX = ex;
  sink.lastY = ey;
  return 0;
}

int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  auto& sink = *static_cast<PathSink*>(user);
  sink.lastX = sink.X(to);
  sink.lastY = sink.Y(to);
  cairo_curve_to(sink.context, sink.X(c1), sink.Y(c1), sink.X(c2), sink.Y(c2), sink.lastX,
                 sink.lastY);
  return 0;
}

// Loads the unscaled, unhinted outline of a Latin-1 character.
FT_GlyphSlot LoadGlyph(FT_Face face, unsigned char code) {
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    throw std::runtime_error("glyph " + std::to_string(code) + " cannot be loaded");
  }
  return face->glyph;
}

}  // namespace

Font::Font(const std::string& path) : handles_(std::make_unique<Handles>()) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType cannot start");
  handles_->library.reset(library);
  FT_Face face = nullptr;
  if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
    throw std::runtime_error("font file cannot be read: " + path);
  }
  handles_->face.reset(face);
}

Font::~Font() = default;

double Font::Width(std::string_view text) const {
  FT_Face face = handles_->face.get();
  double width = 0;
  for (char c : text) {
    width += static_cast<double>(LoadGlyph(face, static_cast<unsigned char>(c))->advance.x);
  }
  return width / face->units_per_EM;
}

void Font::AddText(cairo_t* context, std::string_view text, double x, double y,
                   double size) const {
  FT_Face face = handles_->face.get();
  const double scale = size / face->units_per_EM;
  static const FT_Outline_Funcs funcs = {MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
  for (char c : text) {
    FT_GlyphSlot glyph = LoadGlyph(face, static_cast<unsigned char>(c));
    PathSink sink{context, x, y, scale};
    FT_Outline_Decompose(&glyph->outline, &funcs, &sink);
    cairo_close_path(context);
    x += static_cast<double>(glyph->advance.x) * scale;
  }
}

void Font::AddCentredText(cairo_t* context, std::string_view text, double x, double y,
                          double size) const {
  AddText(context, text, x - Width(text) * size / 2, y, size);
}

}  // namespace panel::assets
