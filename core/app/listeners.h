#pragma once
// One generic list of listeners, used for every notification of the framework.
//
// Listeners run on the thread that fires (the UI thread for every list of the
// framework), in registration order, outside the list's lock: a listener may add
// or remove listeners or fire other events. Changes made during a firing take
// effect from the next firing. One-shot listeners are dropped when a firing takes
// its snapshot, so two overlapping firings never call the same one twice.
//
// Registration and removal: any thread. Removers hold the list weakly, so calling
// one twice, or after the list's owner is gone, does nothing.
//
// A firing calls the registered function object itself, never a copy: a
// listener that keeps state (a counter, a "seen once" flag) sees it carried from
// one firing to the next.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace wisp {

// Removes exactly the listener it was returned for.
using Remover = std::function<void()>;

template <class... Args>
class Listeners {
 public:
  using Fn = std::function<void(Args...)>;
  using FnPtr = std::shared_ptr<Fn>;

  Listeners() : state_(std::make_shared<State>()) {}
  Listeners(const Listeners&) = delete;
  Listeners& operator=(const Listeners&) = delete;

  Remover Add(Fn fn, bool once = false) {
    uint64_t id;
    {
      std::lock_guard lock(state_->mu);
      id = ++state_->next;
      state_->list.push_back(Entry{id, std::make_shared<Fn>(std::move(fn)), once});
    }
    return [weak = std::weak_ptr<State>(state_), id] {
      if (auto state = weak.lock()) Remove(*state, id);
    };
  }

  void Remove(uint64_t id) { Remove(*state_, id); }

  size_t Len() const {
    std::lock_guard lock(state_->mu);
    return state_->list.size();
  }

  // Every listener's function in registration order, shared with the list; one-shot
  // entries leave the list in the same pass. Empty (and allocation-free) when
  // there are none.
  std::vector<FnPtr> Snapshot() {
    std::vector<FnPtr> out;
    std::lock_guard lock(state_->mu);
    if (state_->list.empty()) return out;
    out.reserve(state_->list.size());
    auto& list = state_->list;
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
      out.push_back(list[i].fn);
      if (!list[i].once) {
        if (kept != i) list[kept] = std::move(list[i]);
        ++kept;
      }
    }
    list.resize(kept);
    return out;
  }

  // Calls every listener of the snapshot in order, even after one has prevented
  // an event: there is no short-circuit.
  void Fire(Args... args) {
    for (auto& fn : Snapshot()) (*fn)(args...);
  }

 private:
  struct Entry {
    uint64_t id;
    FnPtr fn;
    bool once;
  };
  struct State {
    std::mutex mu;
    uint64_t next = 0;
    std::vector<Entry> list;
  };

  static void Remove(State& state, uint64_t id) {
    std::lock_guard lock(state.mu);
    for (auto it = state.list.begin(); it != state.list.end(); ++it) {
      if (it->id == id) {
        state.list.erase(it);
        return;
      }
    }
  }

  std::shared_ptr<State> state_;
};

}  // namespace wisp
