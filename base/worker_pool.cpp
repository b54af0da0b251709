#include "base/worker_pool.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace wisp {
namespace {

struct Worker {
  std::condition_variable wake;
  Task task;  // set by RunOnWorker under the pool's lock while the worker is idle
};

class Pool {
 public:
  void Run(Task task) {
    std::unique_lock lock(mu_);
    if (!idle_.empty()) {
      Worker* w = idle_.back();  // the most recently idle thread is the warmest
      idle_.pop_back();
      w->task = std::move(task);
      lock.unlock();
      w->wake.notify_one();
      return;
    }
    ++live_;
    lock.unlock();
    auto* w = new Worker;
    w->task = std::move(task);
    try {
      std::thread([this, w] { Serve(w); }).detach();
    } catch (...) {
      delete w;
      std::lock_guard relock(mu_);
      --live_;
      throw;
    }
  }

  int Idle() {
    std::lock_guard lock(mu_);
    return static_cast<int>(idle_.size());
  }

  int Live() {
    std::lock_guard lock(mu_);
    return live_;
  }

 private:
  void Serve(Worker* w) {
    std::unique_lock lock(mu_);
    for (;;) {
      while (w->task) {
        Task task = std::move(w->task);
        lock.unlock();
        task();
        task = Task();  // whatever the task holds is released before the lock is taken
        lock.lock();
      }
      idle_.push_back(w);
      if (!w->wake.wait_for(lock, kWorkerIdleTimeout, [w] { return bool(w->task); })) {
        // Still idle (a worker handed a task has already left the list): leave.
        idle_.erase(std::find(idle_.begin(), idle_.end(), w));
        --live_;
        break;
      }
    }
    lock.unlock();
    delete w;
  }

  std::mutex mu_;
  std::vector<Worker*> idle_;
  int live_ = 0;
};

// Never destroyed: detached workers may still use it while statics are torn down.
Pool& ThePool() {
  static Pool* pool = new Pool;
  return *pool;
}

}  // namespace

void RunOnWorker(Task task) { ThePool().Run(std::move(task)); }

int IdleWorkers() { return ThePool().Idle(); }

int LiveWorkers() { return ThePool().Live(); }

}  // namespace wisp
