// A box that sticks out of its screen comes back by the shortest move, whole;
// one already on it stays where it is.
#include <gtest/gtest.h>

#include <optional>

#include "box_place.h"

namespace {

TEST(PlaceInside, BringsTheBoxWhollyOntoItsScreen) {
  const BoxRect screen{0, 0, 1024, 768};
  const BoxRect right{1920, 0, 1280, 1024};  // a second monitor
  const struct {
    const char* what;
    BoxRect box;
    BoxRect area;
    std::optional<BoxPoint> placed;
  } cases[] = {
      {"inside", {182, 198, 660, 172}, screen, std::nullopt},
      {"filling the screen", {0, 0, 1024, 768}, screen, std::nullopt},
      {"off the bottom right, as SDL puts a corner window's", {1268, 1145, 660, 172}, screen, BoxPoint{364, 596}},
      {"off the top left", {-428, -20, 660, 172}, screen, BoxPoint{0, 0}},
      {"off one side only", {500, 300, 660, 172}, screen, BoxPoint{364, 300}},
      {"on the second monitor, off its right", {2900, 100, 400, 100}, right, BoxPoint{2800, 100}},
      {"on the first monitor, for the second", {100, 100, 400, 100}, right, BoxPoint{1920, 100}},
      {"larger than the screen: its top left on it", {-50, 100, 2137, 900}, screen, BoxPoint{0, 0}},
  };
  for (const auto& c : cases) {
    const std::optional<BoxPoint> placed = PlaceInside(c.box, c.area);
    EXPECT_EQ(placed.has_value(), c.placed.has_value()) << c.what;
    if (placed && c.placed) {
      EXPECT_EQ(placed->x, c.placed->x) << c.what;
      EXPECT_EQ(placed->y, c.placed->y) << c.what;
    }
  }
}

}  // namespace
