#include "app/main_loop.h"

#include "app/adjust_keys.h"
#include "app/panel_feeds.h"
#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "app/window_procedure.h"
#include "win32_api.h"

namespace panel {

IdleSteps PanelIdleSteps() {
  return IdleSteps{
      [](const std::string& title) { ServiceAdjustKeys(title); },
      [] { return UseLan ? RenderPanelNet() : RenderPanelSim(); },
      [] { SwapBuffers(PanelDC); },
  };
}

std::int32_t RunPanel() { return RunPanelWith(PanelIdleSteps()); }

std::int32_t RunPanelWith(const IdleSteps& steps) {
  const std::string title = PanelTitleFor(UseLan);
  if (!CreatePanelWindowFromSettings(title)) return 0;
  Recreating = false;

  MSG last{};
  bool done = false;
  // A key-down is seen by an idle pass before the next message is taken:
  // otherwise its key-up, or a repeat, queued behind it (as while a
  // re-creation runs) would undo it unseen and its step would be lost.
  bool keyDownUnseen = false;
  while (!done) {
    RaisePendingWindowError();
    MSG message{};
    if (!keyDownUnseen && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      last = message;
      if (message.message == WM_QUIT) {
        done = true;
      } else {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        keyDownUnseen = message.message == WM_KEYDOWN;
      }
      continue;
    }
    keyDownUnseen = false;

    if (KeyState[VK_ESCAPE]) done = true;
    if (steps.serviceKeys) steps.serviceKeys(title);
    // A re-creation that failed left no window: nothing could be drawn and
    // nothing could end the program any more.
    if (PanelWindow == nullptr) {
      done = true;
      continue;
    }
    if (!PanelActive) {
      steps.present();
    } else if (steps.frame()) {
      steps.present();
    } else {
      done = true;
    }
  }
  DestroyPanelWindow();
  RaisePendingWindowError();
  return static_cast<std::int32_t>(last.wParam);
}

}  // namespace panel
