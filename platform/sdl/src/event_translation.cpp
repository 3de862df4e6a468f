#include "event_translation.h"

#include <algorithm>
#include <utility>

#include "key_codes.h"
#include "notifications.h"
#include "retired_windows.h"
#include "window_frames.h"
#include "x11_window.h"

namespace {

constexpr LPARAM kWasDown = LPARAM{1} << 30;
constexpr LPARAM kRepeatCount = 0xFFFF;

// As Windows does, an auto-repeat of a key whose last repeat the program has
// not taken yet raises that message's repeat count instead of queueing
// another: a held key never runs ahead of the program.
// The window a key goes to: its own, or the focus window once it is gone
// (as while a window is being rebuilt).
HWND InputTarget(HWND window) { return FindWindow(window) != nullptr ? window : Layer().focus; }

bool FoldIntoQueuedRepeat(HWND window, UINT message, WPARAM virtualKey) {
  auto& queue = Layer().queue;
  const auto last = std::find_if(queue.rbegin(), queue.rend(), [](const QueuedMessage& q) { return q.input; });
  if (last == queue.rend()) return false;
  MSG& m = last->message;
  if (InputTarget(m.hwnd) != InputTarget(window) || m.message != message || m.wParam != virtualKey || (m.lParam & kWasDown) == 0 ||
      (m.lParam & kRepeatCount) == kRepeatCount) {
    return false;
  }
  m.lParam += 1;
  return true;
}

void TranslateKey(const SDL_KeyboardEvent& key, bool afterXKeyEvent) {
  LayerState& layer = Layer();
  // SDL passes each X key event on just before its own key event for it.
  // Key events without one are SDL's making: when its keyboard focus moves
  // (at once or a while later) it releases the keys held and presses them
  // again, and it does the same for a key the server still has down.
  // Windows sends nothing of the kind, and each made-up press would be one
  // more step while a key is held.
  if (!afterXKeyEvent) return;
  const bool down = key.state == SDL_PRESSED;
  // A key-down of a key already down is a repeat, whatever SDL thinks.
  const bool repeat = down && (key.repeat != 0 || layer.keysDown[key.keysym.scancode]);
  layer.keysDown[key.keysym.scancode] = down;
  const LayerWindow* w = FindWindowBySdlId(key.windowID);
  // Keys of a window just destroyed, or that arrive while SDL knows no focus
  // window, are input for the window that has the focus when they are taken.
  if (w == nullptr && key.windowID != 0 && !IsRetired(key.windowID)) return;
  const int virtualKey = VirtualKeyFor(key.keysym.sym, key.keysym.scancode, key.keysym.mod);
  if (virtualKey == 0) return;

  const bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  // As on Windows: F10 and keys held with Alt are system keys.
  const bool system = alt || virtualKey == VK_F10;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  const HWND window = w != nullptr ? w->handle : nullptr;
  if (repeat && FoldIntoQueuedRepeat(window, message, static_cast<WPARAM>(virtualKey))) return;
  // Repeat count 1; bit 29 Alt held, bit 30 key was down before, bit 31 release.
  LPARAM flags = 1;
  if (alt) flags |= LPARAM{1} << 29;
  if (!down || repeat) flags |= kWasDown;
  if (!down) flags |= LPARAM{1} << 31;
  QueueInput(window, message, static_cast<WPARAM>(virtualKey), flags);
}

void TranslateWindowEvent(const SDL_WindowEvent& event) {
  LayerWindow* w = FindWindowBySdlId(event.windowID);
  if (w == nullptr) return;
  const HWND window = w->handle;
  const bool geometry = event.event == SDL_WINDOWEVENT_MOVED || event.event == SDL_WINDOWEVENT_SIZE_CHANGED;
  if (geometry && !w->frameKnown) {
    w->geometryHeld = true;
    return;
  }
  switch (event.event) {
    case SDL_WINDOWEVENT_MOVED:
      TellPosition(window, ClientPosition{event.data1, event.data2}, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      TellSize(window, ClientSize{event.data1, event.data2}, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      TellMinimised(window, true, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_RESTORED:
      TellMinimised(window, false, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      TellActivation(window, true, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      TellActivation(window, false, Delivery::Queue);
      break;
    case SDL_WINDOWEVENT_CLOSE:
      QueueMessage(window, WM_CLOSE, 0, 0);
      break;
    default:
      break;
  }
}

void TranslateXEvent(const SDL_SysWMmsg& message) {
  switch (KindOf(message)) {
    case XEventKind::FrameChanged:
      if (LayerWindow* w = FindWindowByX11Id(WindowOf(message))) FrameChanged(*w);
      break;
    case XEventKind::Key:
      Layer().xKeyEventJustSeen = true;
      break;
    case XEventKind::Other:
      break;
  }
}

}  // namespace

void TranslateEvent(const SDL_Event& event) {
  const bool afterXKeyEvent = std::exchange(Layer().xKeyEventJustSeen, false);
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      TranslateKey(event.key, afterXKeyEvent);
      break;
    case SDL_WINDOWEVENT:
      TranslateWindowEvent(event.window);
      break;
    case SDL_SYSWMEVENT:
      TranslateXEvent(*event.syswm.msg);
      break;
    default:
      break;
  }
}

void FetchEvents() {
  if (!Layer().videoUp) return;
  SDL_PumpEvents();
  SDL_Event event;
  while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) TranslateEvent(event);
  // Their keys are in the queue now; later ones go to the focus window.
  DestroyRetiredWindows();
}
