#include "box_place.h"

#include <algorithm>

namespace {

// The start of a span of length length moved into [start, start + room).
int Within(int at, int length, int start, int room) { return std::max(start, std::min(at, start + room - length)); }

}  // namespace

std::optional<BoxPoint> PlaceInside(const BoxRect& box, const BoxRect& area) {
  const BoxPoint placed{Within(box.x, box.width, area.x, area.width), Within(box.y, box.height, area.y, area.height)};
  if (placed == BoxPoint{box.x, box.y}) return std::nullopt;
  return placed;
}
