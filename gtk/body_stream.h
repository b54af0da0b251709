#pragma once
// The stream a scheme response's body is read from: the read end of the body
// socket, whose end reads as the end of the body only when the writer said the
// body is complete. Any other end (the handler failed, the window closed, the
// responder went away) fails the read, so the engine sees a broken response
// instead of a short one passed off as complete.
//
// The engine reads on its own threads; `BodyEnd` is shared with the writer.

#include <atomic>
#include <memory>

#include <gio/gio.h>

namespace wisp::gtk {

struct BodyEnd {
  std::atomic<bool> complete{false};  // set before the write end is closed
};

// Takes ownership of `fd`.
GInputStream* NewBodyStream(int fd, std::shared_ptr<BodyEnd> end);

}  // namespace wisp::gtk
