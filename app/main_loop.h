// The panel's run: one window, then a single-threaded loop that handles one
// window message per pass or, when the queue is empty, draws one frame.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace panel {

// What an idle pass (empty queue) does after the Escape check, in order.
struct IdleSteps {
  // The placement keys; may re-create the window, or lose it when a
  // re-creation fails. Skipped when empty.
  std::function<void(const std::string& title)> serviceKeys;
  // Draws one frame of the mode; false ends the loop. Not called while
  // PanelActive is false.
  std::function<bool()> frame;
  // Shows the back buffer; also called while PanelActive is false.
  std::function<void()> present;
};

// The panel's own steps: the placement keys, its frame function and
// SwapBuffers(PanelDC).
IdleSteps PanelIdleSteps();

// Opens the panel window with the title of the mode and runs the loop until
// WM_QUIT, Escape seen down in an idle pass (that pass still draws), a frame
// that fails, or no window left after the placement keys. Then takes the
// window down. An idle pass runs when the queue is empty, and also right
// after a WM_KEYDOWN has been handled, so that every key-down is seen by the
// keys' checks even when its key-up or a repeat is already queued. Returns 0 when the first creation fails, else the wParam of
// the last message retrieved. Errors raised inside (settings file, icon) are
// not caught.
std::int32_t RunPanel();
std::int32_t RunPanelWith(const IdleSteps& steps);

}  // namespace panel
