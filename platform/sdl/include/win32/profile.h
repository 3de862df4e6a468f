// Private-profile (INI file) access with Windows' semantics for a file given
// by path, and the current directory.
//
// Reading: section and key names compare without regard to case; blanks around
// names and values are ignored; a value in matching quotes loses the quotes.
// An absent key, section or file gives the default (empty when null); a key
// present with an empty value gives the empty text. The result is cut to
// size-1 characters (at most 2047 are ever returned by the panel's buffers)
// and always terminated; returns the number of characters copied.
//
// Writing: replaces the key's value in place, or appends the key at the end of
// its section, the section at the end of the file and creates the file, as
// needed. Every other byte of the file stays as it was (comments, other
// sections, unknown keys, order, CRLF or LF line endings; a new file uses
// CRLF). The new content goes to a temporary file in the same folder that then
// replaces the original, so a crash leaves either the old or the new file.
// A file or folder without any write permission bit counts as read-only, as
// the Windows read-only attribute does, even for the superuser.
// Returns FALSE (and writes nothing) when the file cannot be written.
#pragma once

#include "base_types.h"

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue,
                               LPSTR buffer, DWORD size, LPCSTR fileName);
BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);

// Copies the current directory (no trailing separator) into buffer when it
// fits in size characters with its terminator and returns its length;
// otherwise returns the size needed including the terminator. 0 on failure.
DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer);
