#include "engine_sim/serve/qr_text.h"

#include <cstddef>

#include <qrcodegen.hpp>

namespace engine_sim {

namespace {

// By which of the line's two rows of modules are light: neither, the lower,
// the upper, both.
constexpr const char* kHalfBlocks[] = {" ", "\u2584", "\u2580", "\u2588"};

}  // namespace

std::string HalfBlockText(const std::vector<bool>& dark, int size) {
  const int side = size + 2 * kQuietModules;
  // Light for the quiet zone; below the last row, the background.
  const auto light = [&dark, size](int x, int y) {
    const int column = x - kQuietModules;
    const int row = y - kQuietModules;
    if (column < 0 || row < 0 || column >= size || row >= size) return true;
    return !dark[static_cast<std::size_t>(row) * static_cast<std::size_t>(size) + static_cast<std::size_t>(column)];
  };
  std::string text;
  for (int y = 0; y < side; y += 2) {
    for (int x = 0; x < side; ++x) {
      const bool lower = y + 1 < side && light(x, y + 1);
      text += kHalfBlocks[(light(x, y) ? 2 : 0) + (lower ? 1 : 0)];
    }
    text += '\n';
  }
  return text;
}

std::string QrCodeText(const std::string& text) {
  const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(text.c_str(), qrcodegen::QrCode::Ecc::LOW);
  const int size = code.getSize();
  std::vector<bool> dark;
  dark.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) dark.push_back(code.getModule(x, y));
  }
  return HalfBlockText(dark, size);
}

}  // namespace engine_sim
