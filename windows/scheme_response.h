#pragma once
// SchemeResponse: the answer to one intercepted app-scheme request, between
// the core's scheme serving (which writes it) and WebView2 (which reads it).
//
// The request is held open with a deferral while the core serves it. What the
// core writes goes into a bounded pipe (1 MiB). A response that is finished
// before the pipe fills is answered whole, as one memory block, with no stream
// machinery. A write that finds the pipe full posts the hand-over to the UI
// thread, which answers the engine with a stream over the pipe; from then on the
// engine reads while the core writes, and the writer waits while the engine is
// not reading. So memory per response stays at the limit plus one write, and
// the UI thread never waits for a handler.
//
//   created (deferred, buffering)
//     -> answered whole (Finish before the pipe filled; Fail answers 502)
//     -> streaming (hand-over) -> done (Finish, Fail or Abort)
//     -> answered 204 and diverted to a download (Respond)
//   After done every operation is ignored. The engine is answered exactly once.
//
// This file holds no Win32: the engine and the window are reached through the
// two small interfaces below, which the WebView2 host implements and the tests
// fake.
//
// Thread affinity: Respond, Finish, Fail, Abort and the hand-over run on the UI
// thread; WriteBody runs on the serving task; the engine may read the stream on
// any thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/context.h"
#include "base/error.h"
#include "base/task.h"
#include "platform/scheme.h"
#include "platform/window.h"
#include "schemestream/pipe.h"

namespace wisp::windows {

class SchemeResponse;

// How a response answers the engine's deferred request. Exactly one of the
// three is called, once, on the UI thread; each completes the deferral and
// lets go of the event's arguments.
class SchemeEngine {
 public:
  virtual ~SchemeEngine() = default;
  // Completes the request without a response: the engine gives up on it.
  virtual void AnswerNothing() = 0;
  // The whole response, its body in memory.
  virtual void AnswerWhole(int64_t status, const platform::Header& header, std::string body) = 0;
  // A response whose body the engine reads from `pipe` while it is written.
  // `size` is the declared length (-1: not declared); `cancel` cancels the
  // request's context once the engine lets go of the body.
  virtual void AnswerStream(int64_t status, const platform::Header& header, std::shared_ptr<Pipe> pipe,
                            int64_t size, CancelFunc cancel) = 0;
};

// What a response needs of its window. The window aborts every response in its
// set before it goes away, so a response touches its window only while it is
// not done.
class SchemeWindow {
 public:
  virtual ~SchemeWindow() = default;
  // Whether the window is closed or being destroyed. UI thread.
  virtual bool SchemeWindowClosed() = 0;
  // The core's handler of the window (SchemeRequest, SchemeDownload). UI thread.
  virtual platform::WindowHandler* SchemeHandler() = 0;
  // The window's set of in-flight responses (`schemes`). A response removes
  // itself once done, so aborting the set means aborting a copy of it. UI
  // thread.
  virtual void AddSchemeResponse(std::shared_ptr<SchemeResponse> response) = 0;
  virtual void RemoveSchemeResponse(SchemeResponse* response) = 0;
  // Posts to the UI thread through the backend's own post; the function stays
  // valid after the window is gone (a serving task may still hold it). Any
  // thread.
  virtual std::function<bool(Task)> SchemePoster() = 0;
};

class SchemeResponse final : public platform::SchemeResponder,
                             public platform::SchemeBodyWriter,
                             public std::enable_shared_from_this<SchemeResponse> {
 public:
  // A response for the app-form `url`; `document` when the request is for a
  // document. `cancel` cancels the request's context. Does not add the
  // response to the window's set. UI thread.
  static std::shared_ptr<SchemeResponse> Create(SchemeWindow* window, std::unique_ptr<SchemeEngine> engine,
                                                std::string url, bool document, CancelFunc cancel,
                                                size_t limit = Pipe::kSchemeLimit);
  ~SchemeResponse() override;

  // platform::SchemeResponder (UI thread).
  void Respond(int64_t status, const platform::Header& header) override;
  void Write(std::string_view data) override;  // no effect: the core uses WriteBody
  void Finish() override;
  void Fail(const Error& err) override;
  // platform::SchemeBodyWriter (serving task).
  Status WriteBody(std::string_view data) override;

  // The window closed or its web view failed: a pending request is completed
  // without a response, a stream fails with `err`. UI thread.
  void Abort(const Error& err);

  bool IsAnswered() const { return answered_; }
  bool IsStreaming() const { return streaming_; }
  bool IsDone() const { return done_; }

 private:
  SchemeResponse(SchemeWindow* window, std::unique_ptr<SchemeEngine> engine, std::string url, bool document,
                 CancelFunc cancel);
  void HandOver();
  void Answer(int64_t status, const platform::Header& header, std::string body);
  void CancelContext();

  SchemeWindow* window_;
  std::unique_ptr<SchemeEngine> engine_;  // the deferred request; dropped once answered
  CancelFunc cancel_;
  std::string url_;
  bool document_;
  int64_t status_ = 0;
  platform::Header header_;
  std::shared_ptr<Pipe> pipe_;
  bool answered_ = false;
  bool streaming_ = false;
  bool done_ = false;
};

}  // namespace wisp::windows
