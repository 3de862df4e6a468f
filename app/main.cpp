// Program body: settings, then the panel until it is closed.
#include "app/error_report.h"
#include "app/panel_window.h"
#include "app/program.h"

int main() {
  const int code = panel::RunWithErrorReport(panel::ProgramBody);
  // An error report leaves the window up: its handles and the class icon go
  // now, while the window layer below them still stands.
  panel::DestroyPanelWindow();
  return code;
}
