// The frame and caption sizes that GetSystemMetrics reports.
#pragma once

#include "layer_state.h"

// What a window procedure needs to turn the client area of the window's move
// (WM_MOVE) or size (WM_SIZE) notification into the outer rectangle by
// left - frame, top - frame - caption, width + frame and height + frame +
// caption: for a move the left frame and the rest of the top; for a size both
// side frames and the rest of top and bottom. All 0 for a window without
// caption or any other message.
FrameMetrics MetricsForNotification(const LayerWindow& window, UINT message);

// Sets what GetSystemMetrics answers while the window procedure handles one
// notification; puts back what was there before when it goes.
class NotificationMetricsScope {
 public:
  NotificationMetricsScope(const LayerWindow& window, UINT message);
  ~NotificationMetricsScope();
  NotificationMetricsScope(const NotificationMetricsScope&) = delete;
  NotificationMetricsScope& operator=(const NotificationMetricsScope&) = delete;

 private:
  std::optional<FrameMetrics> previous_;
};
