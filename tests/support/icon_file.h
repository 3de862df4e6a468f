// The bytes of a small valid icon file: one 16 x 16 image, 32 bits per pixel,
// stored as a bitmap (not PNG), so that every icon reader takes it.
#pragma once

#include <string>

namespace panel::test {

std::string SmallIconFile();

}  // namespace panel::test
