// Text as filled outlines from one font file, pinned by path so the pictures
// depend on no installed-font configuration. Glyphs are taken unhinted at the
// font's design resolution and laid out by their advances (no kerning).
#pragma once

#include <cairo.h>

#include <memory>
#include <string>
#include <string_view>

namespace panel::assets {

class Font {
 public:
  // Raises std::runtime_error when the file cannot be read as a font.
  explicit Font(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Width of text at size 1 (the em), in em units. text holds Latin-1 codes.
  double Width(std::string_view text) const;

  // Adds the outlines of text to context's path with the baseline's left end
  // at (x, y) and an em of size user units; y grows downwards.
  void AddText(cairo_t* context, std::string_view text, double x, double y, double size) const;

  // The same, centred horizontally on x.
  void AddCentredText(cairo_t* context, std::string_view text, double x, double y,
                      double size) const;

 private:
  struct Handles;
  std::unique_ptr<Handles> handles_;
};

}  // namespace panel::assets
