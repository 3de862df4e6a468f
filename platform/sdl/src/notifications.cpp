/*
 * Carries messages to window procedures, either by a direct call or through the layer's queue. The
 * Tell functions compare a change with what the window's record says was last told, update the
 * record, then deliver. A procedure called directly may destroy its window, so records are looked
 * up by handle again after a delivery instead of being kept across it.
 */
#include "notifications.h"

#include "system_metrics.h"

namespace {

void Deliver(HWND window, UINT message, WPARAM wParam, LPARAM lParam, Delivery delivery) {
  if (delivery == Delivery::Send) {
    SendToWindow(window, message, wParam, lParam);
  } else {
    QueueMessage(window, message, wParam, lParam);
  }
}

// Each value is cut to 16 bits, so a negative one can't spill into the other word: x = -8 becomes
// 0xFFF8 in the low word.
LPARAM Words(int low, int high) {
  return MAKELPARAM(static_cast<WORD>(low), static_cast<WORD>(high));
}

}  // namespace

LRESULT SendToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  const LayerWindow* w = FindWindow(window);
  if (w == nullptr) return 0;
  // The procedure may destroy the window; nothing of it is used afterwards.
  const WNDPROC procedure = w->procedure;
  // While the procedure runs, GetSystemMetrics answers with this window's frame. The scope object
  // restores the previous metrics on return, so nested sends work. Queued messages get the same
  // treatment, since DispatchMessageA calls this function.
  if (message == WM_MOVE || message == WM_SIZE) {
    const NotificationMetricsScope metrics(*w, message);
    return procedure(window, message, wParam, lParam);
  }
  return procedure(window, message, wParam, lParam);
}

void QueueMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // SDL's clock is consulted only once video is up; before that messages carry time 0.
  const DWORD time = Layer().videoUp ? SDL_GetTicks() : 0;
  Layer().queue.push_back({MSG{window, message, wParam, lParam, time, POINT{0, 0}}});
}

void QueueInput(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  QueueMessage(window, message, wParam, lParam);
  // Marks the entry QueueMessage has just appended, so nothing may be queued between the two
  // steps.
  Layer().queue.back().input = true;
}

void TellPosition(HWND window, ClientPosition position, Delivery delivery, Telling telling) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr || (telling == Telling::OnChange && w->toldPosition == position)) return;
  // Recorded before delivery: a call made from inside the procedure with the same position then
  // stops at the check above, and w may no longer be valid afterwards.
  w->toldPosition = position;
  Deliver(window, WM_MOVE, 0, Words(position.x, position.y), delivery);
}

void TellSize(HWND window, ClientSize size, Delivery delivery, Telling telling) {
  LayerWindow* w = FindWindow(window);
  // A minimised window is told no ordinary size, even with Telling::Always.
  if (w == nullptr || w->minimised || (telling == Telling::OnChange && w->toldSize == size)) return;
  w->toldSize = size;
  Deliver(window, WM_SIZE, SIZE_RESTORED, Words(size.width, size.height), delivery);
}

void TellActivation(HWND window, bool active, Delivery delivery) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr || w->active == active) return;
  w->active = active;
  Deliver(window, WM_ACTIVATE, MAKEWPARAM(active ? WA_ACTIVE : WA_INACTIVE, w->minimised ? 1 : 0), 0,
          delivery);
}

void TellMinimised(HWND window, bool minimised, Delivery delivery) {
  LayerWindow* w = FindWindow(window);
  if (w == nullptr || w->minimised == minimised) return;
  w->minimised = minimised;
  if (minimised) {
    // Forgetting the old size makes the size on restoring count as a change, even if it equals the
    // one before minimising.
    w->toldSize = ClientSize{};
    Deliver(window, WM_SIZE, SIZE_MINIMIZED, 0, delivery);
    LayerWindow* still = FindWindow(window);
    if (still == nullptr) return;
    // Told even when it was not active: the minimised flag is what counts.
    still->active = false;
    Deliver(window, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, 1), 0, delivery);
  } else {
    // The minimised flag is already cleared here, so the activation carries 0 in its high word and
    // TellSize isn't held back.
    TellActivation(window, true, delivery);
    if (LayerWindow* still = FindWindow(window)) TellSize(window, CurrentSize(*still), delivery);
  }
}

ClientPosition CurrentPosition(const LayerWindow& window) {
  ClientPosition p;
  SDL_GetWindowPosition(window.sdl.get(), &p.x, &p.y);
  return p;
}

ClientSize CurrentSize(const LayerWindow& window) {
  ClientSize s;
  SDL_GetWindowSize(window.sdl.get(), &s.width, &s.height);
  return s;
}
