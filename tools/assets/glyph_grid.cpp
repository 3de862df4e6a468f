#include "tools/assets/glyph_grid.h"

#include <string>

#include "render/panel_math.h"
#include "tools/assets/canvas.h"

namespace panel::assets {

namespace {

constexpr double kCell = static_cast<double>(kGlyphGridSize) / kGlyphGridCells;
constexpr Colour kGlyphColour{0.93, 0.98, 0.94};

// Digit box and segment shape in cell pixels.
constexpr double kLeft = kDigitBox.left * kCell;
constexpr double kRight = kDigitBox.right * kCell;
constexpr double kTop = kDigitBox.top * kCell;
constexpr double kBottom = kDigitBox.bottom * kCell;
constexpr double kMiddle = (kTop + kBottom) / 2;
constexpr double kThickness = 3.8;
constexpr double kGap = 0.6;

// Segments a (top) to g (middle), the usual lettering; bit n is segment n.
enum Segment { A = 1, B = 2, C = 4, D = 8, E = 16, F = 32, G = 64 };
constexpr int kDigitSegments[10] = {
    A | B | C | D | E | F, B | C,         A | B | D | E | G, A | B | C | D | G, B | C | F | G,
    A | C | D | F | G,     A | C | D | E | F | G, A | B | C, A | B | C | D | E | F | G,
    A | B | C | D | F | G,
};

// A segment with pointed ends from (x0, y0) to (x1, y1), horizontal or
// vertical.
void AddSegment(cairo_t* cr, double x0, double y0, double x1, double y1) {
  const double h = kThickness / 2;
  if (y0 == y1) {
    x0 += kGap;
    x1 -= kGap;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x0 + h, y0 - h);
    cairo_line_to(cr, x1 - h, y0 - h);
    cairo_line_to(cr, x1, y0);
    cairo_line_to(cr, x1 - h, y0 + h);
    cairo_line_to(cr, x0 + h, y0 + h);
  } else {
    y0 += kGap;
    y1 -= kGap;
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x0 + h, y0 + h);
    cairo_line_to(cr, x0 + h, y1 - h);
    cairo_line_to(cr, x0, y1);
    cairo_line_to(cr, x0 - h, y1 - h);
    cairo_line_to(cr, x0 - h, y0 + h);
  }
  cairo_close_path(cr);
}

void AddSegments(cairo_t* cr, int segments) {
  const double h = kThickness / 2;
  const double left = kLeft + h;
  const double right = kRight - h;
  const double top = kTop + h;
  const double bottom = kBottom - h;
  if (segments & A) AddSegment(cr, left, top, right, top);
  if (segments & B) AddSegment(cr, right, top, right, kMiddle);
  if (segments & C) AddSegment(cr, right, kMiddle, right, bottom);
  if (segments & D) AddSegment(cr, left, bottom, right, bottom);
  if (segments & E) AddSegment(cr, left, kMiddle, left, bottom);
  if (segments & F) AddSegment(cr, left, top, left, kMiddle);
  if (segments & G) AddSegment(cr, left, kMiddle, right, kMiddle);
}

// The decimal point sits low and just right of the previous digit's box.
constexpr double kPointX = 4.0;
constexpr double kPointSize = 3.6;

void AddSign(cairo_t* cr, unsigned char code) {
  const double centreX = (kLeft + kRight) / 2;
  switch (code) {
    case '-': AddSegments(cr, G); break;
    case '+':
      AddSegments(cr, G);
      AddSegment(cr, centreX, kMiddle - 6.5, centreX, kMiddle + 6.5);
      break;
    case '.': cairo_rectangle(cr, kPointX, kBottom - kPointSize, kPointSize, kPointSize); break;
    case ',':
      cairo_rectangle(cr, kPointX, kBottom - kPointSize, kPointSize, kPointSize);
      cairo_move_to(cr, kPointX + kPointSize, kBottom);
      cairo_line_to(cr, kPointX + kPointSize, kBottom + 0.6);
      cairo_line_to(cr, kPointX + 0.6, kBottom + 3.4);
      cairo_line_to(cr, kPointX - 0.6, kBottom + 3.4);
      cairo_line_to(cr, kPointX + kPointSize - 1.6, kBottom);
      cairo_close_path(cr);
      break;
    default: break;
  }
}

bool IsSign(unsigned char code) {
  return code == '-' || code == '+' || code == '.' || code == ',';
}

// Letters: an em that gives capitals about the digits' height, the baseline
// a little above the digits' bottom so that descenders stay in the cell.
constexpr double kLetterSize = 27.0;
constexpr double kLetterBaseline = 25.5;

// Codes 127 to 159 have no printable character in Latin-1.
bool HasLetter(unsigned char code) { return code > 32 && (code < 127 || code > 160); }

}  // namespace

RgbImage DrawGlyphGrid(const Font& letters) {
  Surface surface = NewSurface(kGlyphGridSize, kGlyphGridSize);
  Context context(cairo_create(surface.get()));
  cairo_t* cr = context.get();
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_paint(cr);
  SetColour(cr, kGlyphColour);
  const double inkWidth = kCell * kGlyphInkFraction;
  for (int code = 32; code <= 255; ++code) {
    const auto c = static_cast<unsigned char>(code);
    const GlyphCell cell = *GlyphCellOf(c);
    cairo_save(cr);
    cairo_translate(cr, cell.column * kCell, cell.row * kCell);
    // Light pixels never leave the cell's left part.
    cairo_rectangle(cr, 0, 1, inkWidth - 0.75, kCell - 2);
    cairo_clip(cr);
    if (c >= '0' && c <= '9') {
      AddSegments(cr, kDigitSegments[c - '0']);
    } else if (IsSign(c)) {
      AddSign(cr, c);
    } else if (HasLetter(c)) {
      const std::string text(1, static_cast<char>(c));
      letters.AddCentredText(cr, text, (kLeft + kRight) / 2, kLetterBaseline, kLetterSize);
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
  return ToRgbImage(surface.get());
}

}  // namespace panel::assets
