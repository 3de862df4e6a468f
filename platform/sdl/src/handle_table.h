// Opaque handle numbers for the layer's objects (windows, device contexts,
// GL contexts, icons, cursors) and a table from handle to owned object.
// Numbers come from one counter shared by every kind and are never reused, so
// a stale handle finds nothing.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

std::uintptr_t NextHandleNumber();

template <class Handle>
Handle NewHandle() {
  return reinterpret_cast<Handle>(NextHandleNumber());
}

template <class Handle, class Object>
class HandleTable {
 public:
  Handle Add(std::unique_ptr<Object> object) {
    const Handle handle = NewHandle<Handle>();
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // Null for a null, stale or unknown handle.
  Object* Find(Handle handle) const {
    const auto it = objects_.find(handle);
    return it == objects_.end() ? nullptr : it->second.get();
  }

  template <class Predicate>
  Object* FindIf(Predicate predicate) const {
    for (const auto& [handle, object] : objects_) {
      if (predicate(*object)) return object.get();
    }
    return nullptr;
  }

  // Takes the object out; null when unknown.
  std::unique_ptr<Object> Remove(Handle handle) {
    const auto it = objects_.find(handle);
    if (it == objects_.end()) return nullptr;
    std::unique_ptr<Object> object = std::move(it->second);
    objects_.erase(it);
    return object;
  }

  void Clear() { objects_.clear(); }

 private:
  std::map<Handle, std::unique_ptr<Object>> objects_;
};
