#pragma once
// Task: a move-only `void()` callable (std::function needs copyable targets and
// g++ 12 has no std::move_only_function). Used for everything posted to the UI
// thread and for work handed to worker threads.
//
// Any thread; a Task itself is not shared between threads while it runs.

#include <memory>
#include <type_traits>
#include <utility>

namespace wisp {

class Task {
 public:
  Task() = default;
  template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, Task> && std::is_invocable_v<F&>>>
  Task(F&& f) : impl_(std::make_unique<Model<std::decay_t<F>>>(std::forward<F>(f))) {}  // NOLINT: implicit on purpose

  Task(Task&&) noexcept = default;
  Task& operator=(Task&&) noexcept = default;

  explicit operator bool() const { return impl_ != nullptr; }
  void operator()() { impl_->Call(); }

 private:
  struct Concept {
    virtual ~Concept() = default;
    virtual void Call() = 0;
  };
  template <class F>
  struct Model final : Concept {
    explicit Model(F&& f) : fn(std::move(f)) {}
    explicit Model(const F& f) : fn(f) {}
    void Call() override { fn(); }
    F fn;
  };
  std::unique_ptr<Concept> impl_;
};

}  // namespace wisp
