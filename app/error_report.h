// The top-level error report: every error that reaches the top of the program
// ends here, in a task-modal "Application Error" box (MB_ICONERROR, no owner),
// and the program exits with code 1.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace panel {

// The error box's caption.
inline constexpr const char* kErrorReportCaption = "Application Error";
// The kind and message reported for a thrown value that is no exception.
inline constexpr const char* kUnknownErrorKind = "Exception";
inline constexpr const char* kUnknownErrorMessage = "Unknown error";

// The report's text: "Exception <kind> in module <module> at <offset>." CRLF
// <message>, a full stop added when missing, CRLF. The offset is the raise
// address relative to the program module's base, as 16 upper-case hex digits.
std::string FormatErrorReport(const std::string& kind, const std::string& moduleName,
                              std::uintptr_t offset, std::string message);

// The kind a report names for an error that is none of the program's own:
// "EOutOfMemory" when memory ran out, otherwise the error's type as written
// in the source (e.g. "std::runtime_error").
std::string ForeignErrorKind(const std::exception& error);

// Runs body; an exception escaping it is shown in the error box. Returns the
// process exit code: 0 after a normal end, 1 after a report.
int RunWithErrorReport(void (*body)());

}  // namespace panel
