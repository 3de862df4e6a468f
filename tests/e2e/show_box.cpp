// The panel's message boxes one at a time, as the panel shows them, for the
// cases that check where a box lands on the screen (boxes_e2e.py).
//   show-box --list   each box's name, a tab and its caption, one a line
//   show-box NAME     shows that box; ends when it is closed, with 0, or with
//                     1 after an error report (as the panel does)
// The error reports name the current folder: run it in a deep one. The
// owned box belongs to a window in the bottom right corner of a 1,024 x 768
// screen, where SDL, which centres a box on its owner, would put it partly
// off the screen.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "app/error_report.h"
#include "app/panel_icon.h"
#include "app/panel_window.h"
#include "app/server_connection.h"
#include "app/settings.h"
#include "runtime/text.h"
#include "win32_api.h"

namespace {

struct Box {
  const char* name;
  const char* caption;
  const char* text;             // a box of the window's
  void (*failure)() = nullptr;  // or what ends in the error report
  bool owned = false;
};

void BadNumber() { panel::StrToInt("wide"); }

void SettingsNotWritten() {
  panel::SettingsFile = (std::filesystem::current_path() / "missing" / panel::kSettingsFileName).string();
  panel::StepWindowSetting("WINDOW", "X", "0", 1);
}

void NoIcon() { panel::LoadPanelIcon(); }

// The longest reason the receiver gives.
const std::string kCannotListen =
    panel::CannotListenError("cannot listen on UDP port 28777: Address already in use (socket error 10048)");

const Box kBoxes[] = {
    {"class-not-registered", panel::kCreationErrorCaption, panel::kRegisterClassError},
    {"no-window", panel::kCreationErrorCaption, panel::kCreateWindowError},
    {"no-device-context", panel::kCreationErrorCaption, panel::kDeviceContextError},
    {"no-pixel-format", panel::kCreationErrorCaption, panel::kChoosePixelFormatError},
    {"pixel-format-refused", panel::kCreationErrorCaption, panel::kSetPixelFormatError},
    {"no-rendering-context", panel::kCreationErrorCaption, panel::kCreateContextError},
    {"context-not-current", panel::kCreationErrorCaption, panel::kActivateContextError},
    {"drawing-not-prepared", panel::kCreationErrorCaption, panel::kInitRenderingError},
    {"no-engine-sim-announced", panel::kCreationErrorCaption, panel::kNoEngineSimError},
    {"cannot-listen", panel::kCreationErrorCaption, kCannotListen.c_str()},
    {"contexts-not-released", panel::kReleaseErrorCaption, panel::kReleaseContextsError},
    {"rendering-context-not-deleted", panel::kReleaseErrorCaption, panel::kDeleteContextError},
    {"device-context-not-released", panel::kReleaseErrorCaption, panel::kReleaseDeviceContextError},
    {"window-not-destroyed", panel::kReleaseErrorCaption, panel::kDestroyWindowError},
    {"class-not-unregistered", panel::kUnregisterErrorCaption, panel::kUnregisterClassError},
    {"report-bad-number", panel::kErrorReportCaption, nullptr, BadNumber},
    {"report-settings-not-written", panel::kErrorReportCaption, nullptr, SettingsNotWritten},
    {"report-no-icon", panel::kErrorReportCaption, nullptr, NoIcon},
    {"owned-in-a-corner", panel::kCreationErrorCaption, panel::kNoEngineSimError, nullptr, true},
};

LRESULT CALLBACK OwnerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

// A shown window of 300 x 200 in the corner; null when it could not be made.
HWND CornerWindow() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = OwnerProcedure;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "show-box";
  if (RegisterClassA(&windowClass) == 0) return nullptr;
  HWND window = CreateWindowExA(0, "show-box", "show-box owner", WS_POPUP, 1024 - 300, 768 - 200, 300, 200, nullptr,
                                nullptr, GetModuleHandleA(nullptr), nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOW);
  return window;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view wanted = argc == 2 ? argv[1] : "";
  if (wanted == "--list") {
    for (const Box& box : kBoxes) std::printf("%s\t%s\n", box.name, box.caption);
    return 0;
  }
  for (const Box& box : kBoxes) {
    if (box.name != wanted) continue;
    if (box.failure != nullptr) return panel::RunWithErrorReport(box.failure);
    HWND owner = box.owned ? CornerWindow() : nullptr;
    if (box.owned && owner == nullptr) return 2;
    MessageBoxA(owner, box.text, box.caption, MB_OK | MB_ICONEXCLAMATION);
    if (owner != nullptr) DestroyWindow(owner);
    return 0;
  }
  std::fprintf(stderr, "usage: show-box --list | show-box NAME\n");
  return 2;
}
