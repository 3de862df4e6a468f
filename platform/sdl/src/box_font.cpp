#include "box_font.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <climits>

namespace {

// SDL 2's own pattern for the box's text: whatever medium upright font of 12
// points the server lists first for the locale's character sets.
constexpr const char* kBoxFontPattern = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

}  // namespace

void BoxFont::DisplayCloser::operator()(Display* display) const { XCloseDisplay(display); }

BoxFont::BoxFont() : display_(XOpenDisplay(nullptr)) {
  if (!display_) return;
  char** missing = nullptr;
  int missingCount = 0;
  char* fallback = nullptr;
  fontSet_ = XCreateFontSet(display_.get(), kBoxFontPattern, &missing, &missingCount, &fallback);
  if (missing != nullptr) XFreeStringList(missing);
}

BoxFont::~BoxFont() {
  if (fontSet_ != nullptr) XFreeFontSet(display_.get(), fontSet_);
}

int BoxFont::LineHeight() const {
  if (fontSet_ == nullptr) return 0;
  const XFontSetExtents* extents = XExtentsOfFontSet(fontSet_);
  return extents != nullptr ? extents->max_logical_extent.height : 0;
}

int BoxFont::Width(std::string_view text) const {
  if (fontSet_ == nullptr || text.empty()) return 0;
  XRectangle ink{}, logical{};
  Xutf8TextExtents(fontSet_, text.data(), static_cast<int>(std::min<std::size_t>(text.size(), INT_MAX)), &ink,
                   &logical);
  return logical.width;
}

BoxArea BoxFont::Screen() const {
  if (!display_) return {};
  const int screen = DefaultScreen(display_.get());
  return {DisplayWidth(display_.get(), screen), DisplayHeight(display_.get(), screen)};
}
