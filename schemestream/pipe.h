#pragma once
// Pipe: the bounded byte buffer between the task that serves an app-scheme
// response and the web engine that reads it.
//
// The writer appends whole writes while fewer than max(limit, wanted) bytes are
// buffered, so the buffer holds at most the limit plus one write. A writer that
// finds the buffer full calls `on_full` once (the owner then hands the pipe to
// the engine as a stream) and afterwards waits for a reader. A reader waits
// until its buffer can be filled, the pipe ends, or its timeout passes.
//
// Any thread; every field is guarded by one mutex and every state change wakes
// every waiter. `on_full` is called without the mutex held.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp {

class Pipe {
 public:
  static constexpr size_t kSchemeLimit = 1 << 20;

  explicit Pipe(size_t limit = kSchemeLimit, std::function<void()> on_full = nullptr);
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  // Appends all of `data`, waiting while the buffer is full. Fails once the
  // reader is gone, the pipe failed, or it was closed.
  Status Write(std::string_view data);

  struct ReadResult {
    size_t count = 0;         // bytes copied, also when `err` is set
    std::optional<Error> err;
  };
  // Copies up to `size` bytes into `out`. Waits while fewer than `size` bytes are
  // buffered and the pipe is still open; a positive `timeout` bounds the wait.
  // A short read reports why next to what it did copy: the reader error, the
  // stored failure, end of data (ErrKind::kEOF), or "wisp: no data to read in
  // time" when nothing came. The last bytes of a body thus arrive together with
  // its end.
  ReadResult Read(char* out, size_t size, std::chrono::milliseconds timeout = std::chrono::milliseconds(0));

  void Close();
  void Fail(Error error);  // only the first failure counts
  void Release();          // the reader is gone: drop the buffer, fail the writer
  std::string Take();      // removes and returns everything buffered

  size_t Buffered() const;

 private:
  void Changed() { changed_.notify_all(); }

  mutable std::mutex mu_;
  std::condition_variable changed_;
  std::string buf_;
  size_t limit_;
  size_t want_ = 0;
  bool closed_ = false;
  std::optional<Error> err_;
  bool released_ = false;
  std::function<void()> on_full_;
  bool full_ = false;
};

// The error a writer gets once the engine stopped reading.
inline constexpr std::string_view kReaderGoneText = "wisp: the webview no longer reads the response";
// The error of a read whose timeout passed with nothing to copy.
inline constexpr std::string_view kNoDataInTimeText = "wisp: no data to read in time";

}  // namespace wisp
