// Counted references to objects that end themselves: such an object starts
// with a count of zero, each holder adds one (AddRef) and lets go (Release),
// and the object destroys itself when the count falls back to zero.
#pragma once

#include <memory>
#include <utility>

namespace panel {

// One holder of a counted object: adds a reference when it takes the object,
// releases it when it lets go. Copies add a reference; moves pass it on.
// An empty holder holds nothing.
template <class T>
class CountedRef {
 public:
  CountedRef() = default;
  explicit CountedRef(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  CountedRef(const CountedRef& other) : CountedRef(other.object_) {}
  // From a holder of a derived type.
  template <class U>
  CountedRef(const CountedRef<U>& other) : CountedRef(other.Get()) {}
  CountedRef(CountedRef&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  CountedRef& operator=(CountedRef other) noexcept {
    std::swap(object_, other.object_);
    return *this;
  }
  ~CountedRef() {
    if (object_ != nullptr) object_->Release();
  }

  T* Get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }

 private:
  T* object_ = nullptr;
};

// Creates a counted object and hands it to its first holder.
template <class T, class... Args>
CountedRef<T> MakeCounted(Args&&... args) {
  return CountedRef<T>(std::make_unique<T>(std::forward<Args>(args)...).release());
}

}  // namespace panel
