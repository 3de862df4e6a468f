// Where a message box goes when SDL has put it partly off the screen: SDL
// means to centre a box on its owner but adds the owner's place twice, so a
// box of a window near the screen's right or bottom edge lands off it. Pure.
#pragma once

#include <optional>

struct BoxRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct BoxPoint {
  int x = 0;
  int y = 0;
  bool operator==(const BoxPoint&) const = default;
};

// The top left corner that brings box (pixels, on the root window, frame
// included) wholly into area by the shortest move; nothing when it is inside
// already. A box larger than area keeps its top left corner in area, so that
// the caption and the text's beginning stay in view.
std::optional<BoxPoint> PlaceInside(const BoxRect& box, const BoxRect& area);
