// Decimal texts of doubles for the readouts, the same on every host and
// independent of the C locale. The native builds use the C++ library's
// <charconv>; the web page's library has no floating-point <charconv>, and
// its C library, whose only locale is "C", does the same conversions there.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace panel {

// v with exactly `decimals` (0 to 17) digits after a full stop (none and no
// stop for 0), rounded from v's exact binary value, ties to even (as "%.*f"
// does); a sign only for negative values ("-0.0" for -0.04); "inf", "-inf",
// "nan" or "-nan" for values that are not finite.
std::string FixedText(double v, int decimals);

// The number that the whole text spells in decimal ("12.5", "-3", "1e5",
// "inf", "nan"), correctly rounded; nothing for an empty text, a leading '+'
// or space, hexadecimal, or any character left over.
std::optional<double> ReadDecimal(std::string_view text);

}  // namespace panel
