#pragma once
// Runs a cleanup when the enclosing scope ends, however it ends (return,
// exception), unless dismissed first. For the one-off cleanups that do not
// deserve an owning type of their own.
//
//   ScopeGuard remove_folder([&] { RemoveAllQuietly(folder); });
//
// Any thread; one guard belongs to the scope that made it.

#include <utility>

namespace wisp {

template <class F>
class [[nodiscard]] ScopeGuard {
 public:
  explicit ScopeGuard(F cleanup) : cleanup_(std::move(cleanup)) {}
  ~ScopeGuard() {
    if (armed_) cleanup_();
  }
  ScopeGuard(const ScopeGuard&) = delete;
  ScopeGuard& operator=(const ScopeGuard&) = delete;

  // The cleanup will not run.
  void Dismiss() { armed_ = false; }

 private:
  F cleanup_;
  bool armed_ = true;
};

}  // namespace wisp
