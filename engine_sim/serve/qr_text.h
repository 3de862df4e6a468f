// A QR code as console text, for the tablet's address: Unicode half blocks,
// two rows of modules a line and one module a column, which a terminal's
// cells (about twice as tall as wide) show square. A light module is a block
// in the console's text colour and a dark one a blank, so that the usual
// light text on a dark background shows dark modules on light, as a
// camera expects (phones read the code inverted on a light background too).
#pragma once

#include <string>
#include <vector>

namespace engine_sim {

// Light modules around the code, on every side, as the code's readers need.
inline constexpr int kQuietModules = 4;

// The modules of a square code, size x size, row by row (true: dark), as
// lines of UTF-8 text each ending in "\n", with the quiet zone around:
// (size + 2 kQuietModules + 1) / 2 lines of size + 2 kQuietModules columns.
// Below an odd last row is the background (a half block). size >= 0, and
// dark holds size x size entries.
std::string HalfBlockText(const std::vector<bool>& dark, int size);

// text (at most a few hundred bytes, such as an address) as a QR code, in
// HalfBlockText's form; the code takes the smallest size for text at the
// lowest error correction and the highest that fits in that size.
std::string QrCodeText(const std::string& text);

}  // namespace engine_sim
