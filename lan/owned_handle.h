// The handle that closes itself, whatever closes it: the one form of every
// socket both programs own (lan/socket.h) and, on Linux, of the other
// descriptors they poll beside them.
#pragma once

#include <utility>

namespace lan {

// Owns one handle of type H (kNone: none) and closes it with Close when it
// goes or is replaced; moves, never copies.
template <class H, H kNone, int (*Close)(H)>
class OwnedHandle {
 public:
  OwnedHandle() = default;
  explicit OwnedHandle(H handle) : handle_(handle) {}
  OwnedHandle(OwnedHandle&& other) noexcept : handle_(other.Release()) {}
  OwnedHandle& operator=(OwnedHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  ~OwnedHandle() { Reset(); }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;

  H Get() const { return handle_; }
  bool Valid() const { return handle_ != kNone; }
  // Gives up ownership: the caller closes the handle returned (for handing a
  // listener to another library). Invalid afterwards.
  H Release() { return std::exchange(handle_, kNone); }
  // Closes the handle held, if any, and holds handle instead.
  void Reset(H handle = kNone) {
    if (handle_ != kNone) Close(handle_);
    handle_ = handle;
  }

 private:
  H handle_ = kNone;
};

}  // namespace lan
