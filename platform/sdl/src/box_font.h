// The font SDL 2's X11 message box draws its text with, and the size of the
// screen it shows the box on, as the X server that DISPLAY names has them:
// what the box's lines are measured with (box_text.h).
#pragma once

#include <memory>
#include <string_view>

#include "box_text.h"

struct _XDisplay;  // Xlib's Display
struct _XOC;       // Xlib's XFontSet

class BoxFont {
 public:
  // Opens a display connection of its own and the font set by SDL's pattern.
  BoxFont();
  ~BoxFont();
  BoxFont(const BoxFont&) = delete;
  BoxFont& operator=(const BoxFont&) = delete;

  // False without a display or without the font (SDL's box then fails too).
  bool Usable() const { return fontSet_ != nullptr; }
  // Ascent plus descent, pixels; 0 when not usable.
  int LineHeight() const;
  // The width of a line of UTF-8 text, pixels; 0 when not usable.
  int Width(std::string_view text) const;
  // The default screen's size; 0 x 0 without a display.
  BoxArea Screen() const;

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  std::unique_ptr<_XDisplay, DisplayCloser> display_;
  _XOC* fontSet_ = nullptr;  // freed before the display closes
};
