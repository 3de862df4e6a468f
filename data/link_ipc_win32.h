// Windows only: the names both ends of the window-message link use, and small
// owners for the Windows objects the link and its tests hold, so every handle
// is released on every path.
#pragma once

#include <utility>

#include "win32_api.h"

namespace panel {

// The window message both ends register.
inline constexpr const char* kLinkMessageName = "FsasmLib:IPC";
// The server's window class in normal use, and the class a network client of
// the simulator module may offer instead when there is no server window.
inline constexpr const char* kLinkServerClass = "UIPCMAIN";
inline constexpr const char* kLinkFallbackServerClass = "FS98MAIN";

// Owns one Windows object (an empty value T{} means none) and hands it to
// Release when it goes or is replaced. Movable, not copyable.
template <typename T, auto Release>
class Owned {
 public:
  Owned() = default;
  explicit Owned(T value) : value_(value) {}
  ~Owned() { Reset(); }
  Owned(Owned&& other) noexcept : value_(std::exchange(other.value_, T{})) {}
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, T{});
    }
    return *this;
  }
  Owned(const Owned&) = delete;
  Owned& operator=(const Owned&) = delete;

  T Get() const { return value_; }
  explicit operator bool() const { return value_ != T{}; }
  void Reset() {
    if (value_ != T{}) Release(value_);
    value_ = T{};
  }

 private:
  T value_{};
};

namespace win32_release {
inline void Atom(ATOM atom) { GlobalDeleteAtom(atom); }
inline void Handle(HANDLE handle) { CloseHandle(handle); }
inline void View(void* view) { UnmapViewOfFile(view); }
}  // namespace win32_release

// A global atom (GlobalAddAtomA), deleted with GlobalDeleteAtom.
using GlobalAtom = Owned<ATOM, &win32_release::Atom>;
// A kernel handle whose empty value is null (mappings, processes, pipes,
// events), closed with CloseHandle.
using KernelHandle = Owned<HANDLE, &win32_release::Handle>;
// A mapped view of a file mapping, unmapped with UnmapViewOfFile.
using MappedView = Owned<void*, &win32_release::View>;

}  // namespace panel
