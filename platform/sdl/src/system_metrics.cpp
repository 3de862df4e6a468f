// System metrics: the decoration sizes of a window with caption.
#include "system_metrics.h"

namespace {

bool HasCaption(const LayerWindow& window) { return (window.style & WS_CAPTION) == WS_CAPTION; }

}  // namespace

FrameMetrics MetricsForNotification(const LayerWindow& window, UINT message) {
  if (!HasCaption(window)) return {};
  const Decorations& d = window.decorations;
  switch (message) {
    case WM_MOVE:
      return {d.left, d.top - d.left};
    case WM_SIZE:
      // One frame width and one caption are all that is added to a client
      // size: they must hold both sides, or every stored resize would shrink.
      return {d.left + d.right, d.top + d.bottom - d.left - d.right};
    default:
      return {};
  }
}

NotificationMetricsScope::NotificationMetricsScope(const LayerWindow& window, UINT message)
    : previous_(Layer().notificationMetrics) {
  Layer().notificationMetrics = MetricsForNotification(window, message);
}

NotificationMetricsScope::~NotificationMetricsScope() { Layer().notificationMetrics = previous_; }

int GetSystemMetrics(int index) {
  const Decorations& last = Layer().decorations;
  const FrameMetrics m = Layer().notificationMetrics.value_or(FrameMetrics{last.left, last.top - last.left});
  switch (index) {
    case SM_CXFRAME:
      return m.frame;
    case SM_CYCAPTION:
      return m.caption;
    default:
      return 0;
  }
}
