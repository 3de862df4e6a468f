#include "tests/app/panel_fixture.h"

#include "app/panel_state.h"
#include "app/panel_title.h"
#include "app/panel_window.h"
#include "app/settings.h"
#include "tests/support/icon_file.h"

namespace panel::test {

void PanelFixture::Start(const std::string& settings) {
  HandleAll();
  folder_.reset();  // the previous folder gives the current directory back first
  folder_ = std::make_unique<TempFolder>();
  folder_->Write("ZANTO.INI", settings);
  folder_->Write("plane2.ico", SmallIconFile());
  ReadSettings();
  KeyState.fill(false);
  PanelActive = true;
  Recreating = true;
}

bool PanelFixture::Open() {
  return CreatePanelWindowFromSettings(PanelTitleFor(UseLan));
}

void PanelFixture::TearDown() {
  DestroyPanelWindow();
  Recreating = false;
  HandleAll();
  folder_.reset();
}

MSG HandleUntil(UINT wanted, std::chrono::milliseconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  MSG message{};
  while (std::chrono::steady_clock::now() < until) {
    if (!PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      Sleep(1);
      continue;
    }
    if (message.message != WM_QUIT) DispatchMessageA(&message);
    if (message.message == wanted) return message;
  }
  return MSG{};
}

void HandleAll() {
  MSG message;
  for (int i = 0; i < 10000 && PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (message.message != WM_QUIT) DispatchMessageA(&message);
  }
}

}  // namespace panel::test
