// The frame and caption sizes our layer reports while a window procedure
// handles a move or size notification: the panel turns the client area into
// the outer rectangle as left - frame, top - frame - caption, width + frame
// and height + frame + caption, and that must give the frame the window
// manager really drew, whatever its sides.
#include <gtest/gtest.h>

#include "system_metrics.h"

namespace {

TEST(NotificationMetrics, TurnTheClientAreaIntoTheOuterFrame) {
  const struct {
    const char* manager;
    Decorations frame;
  } cases[] = {
      {"openbox", {1, 1, 20, 5}},
      {"xfwm4", {5, 5, 29, 5}},
      {"metacity", {0, 0, 37, 0}},
      {"none", {0, 0, 0, 0}},
  };
  const int outerX = 100, outerY = 80, outerWidth = 400, outerHeight = 500;
  for (const auto& c : cases) {
    LayerWindow window;
    window.style = WS_OVERLAPPEDWINDOW;
    window.decorations = c.frame;
    const int clientX = outerX + c.frame.left, clientY = outerY + c.frame.top;
    const int clientWidth = outerWidth - c.frame.left - c.frame.right;
    const int clientHeight = outerHeight - c.frame.top - c.frame.bottom;

    const FrameMetrics move = MetricsForNotification(window, WM_MOVE);
    EXPECT_EQ(clientX - move.frame, outerX) << c.manager;
    EXPECT_EQ(clientY - move.frame - move.caption, outerY) << c.manager;
    const FrameMetrics size = MetricsForNotification(window, WM_SIZE);
    EXPECT_EQ(clientWidth + size.frame, outerWidth) << c.manager;
    EXPECT_EQ(clientHeight + size.frame + size.caption, outerHeight) << c.manager;
  }
}

TEST(NotificationMetrics, NoneForAWindowWithoutCaptionOrOtherMessages) {
  LayerWindow popup;
  popup.style = WS_POPUP;
  popup.decorations = Decorations{1, 1, 20, 5};  // as if a manager had framed it
  for (UINT message : {UINT{WM_MOVE}, UINT{WM_SIZE}}) {
    const FrameMetrics m = MetricsForNotification(popup, message);
    EXPECT_EQ(m.frame, 0) << message;
    EXPECT_EQ(m.caption, 0) << message;
  }
  LayerWindow framed;
  framed.style = WS_OVERLAPPEDWINDOW;
  framed.decorations = Decorations{1, 1, 20, 5};
  const FrameMetrics other = MetricsForNotification(framed, WM_ACTIVATE);
  EXPECT_EQ(other.frame, 0);
  EXPECT_EQ(other.caption, 0);
}

}  // namespace
