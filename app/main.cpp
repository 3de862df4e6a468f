// Program body: settings, then the panel until it is closed.
#include "app/error_report.h"
#include "app/program.h"

int main() { return panel::RunWithErrorReport(panel::ProgramBody); }
