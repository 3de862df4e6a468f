// Process-level Win32 calls: module handle and file name, message boxes,
// millisecond sleep, last error.
#pragma once

#include "base_types.h"

// Base address of the program's own module when name is null (the only use);
// null for any other name.
HMODULE GetModuleHandleA(LPCSTR name);

// Full path of the running program when module is null or the program's own
// handle; writes at most size-1 characters plus a terminator and returns the
// length written (size when truncated), 0 on failure.
DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// Message-box flags and results used by the panel.
#define MB_OK 0x00000000L
#define MB_ICONERROR 0x00000010L
#define MB_ICONHAND MB_ICONERROR
#define MB_ICONEXCLAMATION 0x00000030L
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONINFORMATION 0x00000040L
#define MB_TASKMODAL 0x00002000L
#define IDOK 1

// Shows a modal dialog window titled caption with text and one OK button, and
// waits until it is closed. It belongs to the owner, or without one to the
// window that has the keyboard focus, and is given the keyboard once shown
// (asked of the window manager where one runs). The caption and text also go to standard error.
// Without a display the text still reaches standard error and nothing blocks.
// Returns IDOK (also without a display).
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Suspends the calling thread for at least ms milliseconds.
void Sleep(DWORD ms);
