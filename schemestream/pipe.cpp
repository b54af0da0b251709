/*
 * Implements Pipe on one mutex and one condition variable; every state change calls Changed, so
 * each blocked writer or reader re-checks its condition. Read publishes its wanted size in want_,
 * which raises the size a writer may append up to.
 */
#include "schemestream/pipe.h"

#include <algorithm>
#include <cstring>

namespace wisp {

Pipe::Pipe(size_t limit, std::function<void()> on_full) : limit_(limit), on_full_(std::move(on_full)) {}

Status Pipe::Write(std::string_view data) {
  std::unique_lock lock(mu_);
  for (;;) {
    if (released_) return Error(std::string(kReaderGoneText), ErrKind::kCanceled);
    if (err_) return *err_;
    if (closed_) return Error("wisp: write on closed pipe");
    // A write is admitted whole while the buffer is below the limit or below a waiting reader's
    // size, so one write can overshoot the limit.
    if (buf_.size() < std::max(limit_, want_)) {
      buf_.append(data);
      Changed();
      return {};
    }
    if (on_full_ && !full_) {
      full_ = true;
      Changed();
      // The callback runs unlocked so it may call back into this pipe; the continue re-checks
      // state that may have changed meanwhile.
      lock.unlock();
      on_full_();
      lock.lock();
      continue;
    }
    changed_.wait(lock);
  }
}

Pipe::ReadResult Pipe::Read(char* out, size_t size, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mu_);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (buf_.size() < size && !closed_ && !err_ && !released_) {
    // Publishing the wanted size wakes a writer held at the limit that could still fill a larger
    // read.
    want_ = size;
    Changed();
    if (timeout.count() > 0) {
      if (changed_.wait_until(lock, deadline) == std::cv_status::timeout) break;
    } else {
      changed_.wait(lock);
    }
  }
  want_ = 0;
  size_t n = std::min(size, buf_.size());
  if (n > 0) {
    std::memcpy(out, buf_.data(), n);
    buf_.erase(0, n);
    Changed();
  }
  // Precedence of reasons: the reader leaving, then a stored failure, then end of data; a
  // timed-out read that copied something reports no error.
  if (n < size) {
    if (released_) return {n, Error(std::string(kReaderGoneText), ErrKind::kCanceled)};
    if (err_) return {n, *err_};
    if (closed_) return {n, Error("EOF", ErrKind::kEOF)};
    if (n == 0) return {n, Error(std::string(kNoDataInTimeText))};
  }
  return {n, std::nullopt};
}

void Pipe::Close() {
  std::lock_guard lock(mu_);
  if (closed_) return;
  closed_ = true;
  Changed();
}

void Pipe::Fail(Error error) {
  std::lock_guard lock(mu_);
  if (err_) return;
  err_ = std::move(error);
  Changed();
}

void Pipe::Release() {
  std::lock_guard lock(mu_);
  if (released_) return;
  released_ = true;
  std::string().swap(buf_);
  Changed();
}

std::string Pipe::Take() {
  std::lock_guard lock(mu_);
  std::string out;
  out.swap(buf_);
  Changed();
  return out;
}

size_t Pipe::Buffered() const {
  std::lock_guard lock(mu_);
  return buf_.size();
}

}  // namespace wisp
