// A fresh folder under the system's temporary folder for one test, made the
// current directory while the object lives; removed with everything in it
// afterwards (the previous current directory comes back first).
#pragma once

#include <filesystem>
#include <string>

namespace panel::test {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path File(const std::string& name) const { return path_ / name; }

  void Write(const std::string& name, const std::string& bytes) const;
  std::string Read(const std::string& name) const;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

}  // namespace panel::test
