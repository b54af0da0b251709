/*
 * A helper thread waits on cv_ until the destructor sets done_ under mu_; the predicate also
 * catches a destructor that ran before the wait began. On timeout it prints the name and ends the
 * process with status 3.
 */
#include "testing/watchdog.h"

#include <cstdio>
#include <cstdlib>

namespace wisp::testing {

Watchdog::Watchdog(std::string what, std::chrono::milliseconds limit) {
  thread_ = std::thread([this, what = std::move(what), limit] {
    std::unique_lock lock(mu_);
    if (cv_.wait_for(lock, limit, [&] { return done_; })) return;
    std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                 static_cast<long long>(limit.count()));
    std::fflush(stderr);
    std::_Exit(3);
  });
}

Watchdog::~Watchdog() {
  {
    std::lock_guard lock(mu_);
    done_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

}  // namespace wisp::testing
