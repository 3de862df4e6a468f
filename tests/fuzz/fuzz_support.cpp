#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace panel::fuzz {

void Check(bool ok, std::string_view what, std::string_view expected, std::string_view actual) {
  if (ok) return;
  std::fprintf(stderr, "fuzz check failed: %.*s\n  expected: %.*s\n  actual:   %.*s\n",
               static_cast<int>(what.size()), what.data(), static_cast<int>(expected.size()), expected.data(),
               static_cast<int>(actual.size()), actual.data());
  std::abort();
}

namespace {

// Removed with everything in it when the process ends normally.
class ScratchFolder {
 public:
  ScratchFolder() {
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
    std::string pattern = (base / "panel-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) Check(false, "scratch folder made", pattern, "mkdtemp failed");
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

std::string ScratchFile(const std::string& name, std::string_view bytes) {
  static const ScratchFolder folder;
  const std::filesystem::path path = folder.Path() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  Check(static_cast<bool>(out), "scratch file written", path.string(), "write failed");
  return path.string();
}

}  // namespace panel::fuzz
