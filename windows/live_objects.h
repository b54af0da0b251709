#pragma once
// The live COM objects of one kind that the program makes itself (callback
// handlers, environment options), keyed by address under one mutex, so that
// an object lives exactly as long as COM holds a reference to it. Leaked on
// purpose: COM may release an object while static objects are being destroyed
// at exit.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <cstddef>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace wisp::windows {

// T has a `LONG refs` member starting at 1.
template <class T>
class LiveObjects {
 public:
  static LiveObjects& Get() {
    static auto* objects = new LiveObjects;
    return *objects;
  }

  T* Add(std::unique_ptr<T> object) {
    T* raw = object.get();
    std::lock_guard lock(mu_);
    live_.emplace(raw, std::move(object));
    return raw;
  }

  ULONG AddRef(T* self) {
    std::lock_guard lock(mu_);
    return static_cast<ULONG>(++self->refs);
  }

  // At 0 the object leaves the set and is destroyed outside the lock, so its
  // members may release other objects of the same kind.
  ULONG Release(T* self) {
    std::unique_ptr<T> dead;
    std::lock_guard lock(mu_);
    if (--self->refs > 0) return static_cast<ULONG>(self->refs);
    if (auto it = live_.find(self); it != live_.end()) {
      dead = std::move(it->second);
      live_.erase(it);
    }
    return 0;  // `lock` ends before `dead`
  }

  // Calls `read(object)` under the lock when `self` is still live; false otherwise.
  template <class Fn>
  bool Read(T* self, Fn&& read) {
    std::lock_guard lock(mu_);
    auto it = live_.find(self);
    if (it == live_.end()) return false;
    read(*it->second);
    return true;
  }

  size_t Size() {
    std::lock_guard lock(mu_);
    return live_.size();
  }

 private:
  std::mutex mu_;
  std::unordered_map<T*, std::unique_ptr<T>> live_;
};

}  // namespace wisp::windows
