// The panel's message boxes one at a time, as the panel shows them, for the
// cases that check where a box lands on the screen (boxes_e2e.py).
//   show-box --list   each box's name, a tab and its caption, one a line
//   show-box NAME     shows that box; ends when it is closed, with 0, or with
//                     1 after an error report (as the panel does)
// The error reports name the current folder: run it in a deep one.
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
  const char* text;           // a box of the window's
  void (*failure)() = nullptr;  // or what ends in the error report
};

void BadNumber() { panel::StrToInt("wide"); }

void SettingsNotWritten() {
  panel::SettingsFile = (std::filesystem::current_path() / "missing" / panel::kSettingsFileName).string();
  panel::StepWindowSetting("WINDOW", "X", "0", 1);
}

void NoIcon() { panel::LoadPanelIcon(); }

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
    {"contexts-not-released", panel::kReleaseErrorCaption, panel::kReleaseContextsError},
    {"rendering-context-not-deleted", panel::kReleaseErrorCaption, panel::kDeleteContextError},
    {"device-context-not-released", panel::kReleaseErrorCaption, panel::kReleaseDeviceContextError},
    {"window-not-destroyed", panel::kReleaseErrorCaption, panel::kDestroyWindowError},
    {"class-not-unregistered", panel::kUnregisterErrorCaption, panel::kUnregisterClassError},
    {"report-bad-number", panel::kErrorReportCaption, nullptr, BadNumber},
    {"report-settings-not-written", panel::kErrorReportCaption, nullptr, SettingsNotWritten},
    {"report-no-icon", panel::kErrorReportCaption, nullptr, NoIcon},
};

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
    MessageBoxA(nullptr, box.text, box.caption, MB_OK | MB_ICONEXCLAMATION);
    return 0;
  }
  std::fprintf(stderr, "usage: show-box --list | show-box NAME\n");
  return 2;
}
