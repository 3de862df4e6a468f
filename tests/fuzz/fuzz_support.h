// What the fuzz targets share: the libFuzzer entry point they define, a check
// that ends the run with what was expected and what came, and a scratch file
// for the inputs the program under test reads from disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Defined by each target; called by libFuzzer, or by replay_main.cpp for
// every corpus file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace panel::fuzz {

// Aborts (a finding) with the property that failed, the expected and the
// actual value, when ok is false.
void Check(bool ok, std::string_view what, std::string_view expected, std::string_view actual);

// The input as text (bytes unchanged).
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Writes bytes to the file `name` in a folder of this process's own (made at
// the first call, in memory-backed /dev/shm when there is one) and returns
// the file's full path. Aborts when the file cannot be written.
std::string ScratchFile(const std::string& name, std::string_view bytes);

}  // namespace panel::fuzz
