// The message queue: posted messages and translated SDL events, one queue in
// arrival order.
#include "event_translation.h"
#include "notifications.h"

// The window and message-range filters are ignored, so the front message is offered whatever the
// caller asked for. Events are fetched and orphaned input is dropped even when message is null.
BOOL PeekMessageA(MSG* message, HWND, UINT, UINT, UINT removeFlags) {
  FetchEvents();
  LayerState& layer = Layer();
  auto& queue = layer.queue;
  while (!queue.empty()) {
    QueuedMessage& front = queue.front();
    // The new target is stored in the queued entry itself, so it stays if the message is only
    // peeked at.
    if (front.input && FindWindow(front.message.hwnd) == nullptr) front.message.hwnd = layer.focus;
    // Input with no window to take it is dropped, as on Windows.
    if (!front.input || front.message.hwnd != nullptr) break;
    queue.pop_front();
  }
  if (message == nullptr || queue.empty()) return FALSE;
  *message = queue.front().message;
  if ((removeFlags & PM_REMOVE) != 0) queue.pop_front();
  return TRUE;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* message) {
  if (message == nullptr || message->hwnd == nullptr) return 0;
  return SendToWindow(message->hwnd, message->message, message->wParam, message->lParam);
}

// A system close command is turned into WM_CLOSE and sent through the window's own procedure,
// which can thus refuse it. The window is destroyed when WM_CLOSE itself arrives here. The mask
// ignores the low four bits of the command.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CLOSE) {
    DestroyWindow(window);
  } else if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    SendToWindow(window, WM_CLOSE, 0, 0);
  }
  return 0;
}

BOOL PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (window != nullptr && FindWindow(window) == nullptr) return FALSE;
  QueueMessage(window, message, wParam, lParam);
  return TRUE;
}

// Queued behind what is already waiting, so earlier messages are taken first.
void PostQuitMessage(int exitCode) { QueueMessage(nullptr, WM_QUIT, static_cast<WPARAM>(exitCode), 0); }
