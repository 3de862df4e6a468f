// Small BMP files for tests: 24-bit, one colour.
#pragma once

#include <cstdint>
#include <string>

namespace panel::test {

// The bytes of a width x height 24-bit BMP filled with one colour.
std::string SolidBmpFile(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);

}  // namespace panel::test
