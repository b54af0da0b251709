/*
 * Runs every debounce timer on one thread started by the first Restart. Restart and Stop edit the
 * map of deadlines and callbacks under mu_. Serve sleeps until the earliest deadline, takes every
 * due callback out of the map and runs them with the lock released. The destructor sets quit_ and
 * joins.
 */
#include "core/window/debounce.h"

#include <vector>

namespace wisp {

ThreadDebounceTimer::~ThreadDebounceTimer() {
  {
    std::lock_guard lock(mu_);
    quit_ = true;
    pending_.clear();
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void ThreadDebounceTimer::Restart(int64_t key, std::function<void()> fire) {
  {
    std::lock_guard lock(mu_);
    if (quit_) return;
    // Assigning by key replaces the earlier deadline and callback.
    pending_[key] = Pending{std::chrono::steady_clock::now() + delay_, std::move(fire)};
    if (!thread_.joinable()) thread_ = std::thread([this] { Serve(); });
  }
  cv_.notify_all();
}

void ThreadDebounceTimer::Stop(int64_t key) {
  std::lock_guard lock(mu_);
  pending_.erase(key);
}

void ThreadDebounceTimer::Serve() {
  std::unique_lock lock(mu_);
  while (!quit_) {
    if (pending_.empty()) {
      cv_.wait(lock);
      continue;
    }
    auto next = pending_.begin()->second.due;
    for (const auto& [key, p] : pending_) next = std::min(next, p.due);
    auto now = std::chrono::steady_clock::now();
    if (now < next) {
      cv_.wait_until(lock, next);
      continue;
    }
    std::vector<std::function<void()>> due;
    for (auto it = pending_.begin(); it != pending_.end();) {
      if (it->second.due <= now) {
        due.push_back(std::move(it->second.fire));
        it = pending_.erase(it);
      } else {
        ++it;
      }
    }
    // With the lock released, a callback may call Restart or Stop without deadlock.
    lock.unlock();
    for (auto& fire : due) fire();
    lock.lock();
  }
}

}  // namespace wisp
