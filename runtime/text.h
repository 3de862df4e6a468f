// Text helpers shared by the settings file, the readouts and the network
// replies. Pure functions; no locale is consulted here: callers pass the
// decimal separator they want.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace panel {

// Removes characters with codes 0 to 32 (blanks and control characters) from
// both ends.
std::string Trim(std::string_view text);

// The text with ASCII letters a to z made capitals; other bytes unchanged.
// For names compared letter case aside.
std::string AsciiUpper(std::string_view text);

// Decimal integer with an optional leading sign, in the signed 32-bit range.
// Anything else (empty text, blanks, other characters, out of range) raises
// EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(const std::string& text);

}  // namespace panel
