#pragma once
// Answers one WebKit URI-scheme request with what the core's scheme serving
// writes: the status and headers become a WebKitURISchemeResponse, and the body
// flows through a local socket pair whose read end is the response's stream, so
// the engine starts reading before the body is complete and a large body is
// never held whole. The body ends cleanly only after `Finish`: `Fail` after
// `Respond`, or a responder dropped or aborted midway, makes the engine's read
// fail, so a cut body never passes for a complete one.
//
// `Respond`, `Write`, `Finish` and `Fail` run on the UI thread; `WriteBody` runs
// on the serving task and blocks until the engine has taken the bytes (or gave
// up on the request, which cancels the request's context).

#include <memory>
#include <mutex>
#include <string>

#include <webkit2/webkit2.h>

#include "base/context.h"
#include "gtk/body_stream.h"
#include "platform/scheme.h"

namespace wisp::gtk {

class SchemeResponder final : public platform::SchemeResponder,
                              public platform::SchemeBodyWriter,
                              public std::enable_shared_from_this<SchemeResponder> {
 public:
  SchemeResponder(WebKitURISchemeRequest* request, ContextPtr context, CancelFunc cancel);
  ~SchemeResponder() override;

  void Fail(const Error& err) override;
  void Finish() override;
  void Respond(int64_t status, const platform::Header& header) override;
  void Write(std::string_view data) override;
  Status WriteBody(std::string_view data) override;

  // The window is going away: answers a request not yet answered with `err`,
  // cuts a body still being written, and cancels the request's context. UI
  // thread.
  void Abort(const Error& err);

  // The contract's request for `request`: method, URL, headers, body, context
  // and this responder.
  static platform::SchemeRequest MakeRequest(WebKitURISchemeRequest* request);

 private:
  // Sends what is buffered without blocking; watches the socket for room when
  // some is left. Holds mu_.
  void FlushLocked();
  void CloseLocked();
  void GaveUpLocked();
  static gboolean OnWritable(gint fd, GIOCondition condition, gpointer self);

  std::mutex mu_;
  WebKitURISchemeRequest* request_;  // a reference, dropped once answered
  ContextPtr context_;
  CancelFunc cancel_;  // cancels context_
  int fd_ = -1;  // write end of the body socket
  std::shared_ptr<BodyEnd> end_ = std::make_shared<BodyEnd>();  // shared with the engine's stream
  std::string pending_;
  guint watch_ = 0;
  bool responded_ = false;
  bool finished_ = false;
  bool gave_up_ = false;
  std::shared_ptr<SchemeResponder> keep_;  // alive while the watch runs
};

}  // namespace wisp::gtk
