#include "windows/scheme_response.h"

#include <utility>

#include "windows/scheme_headers.h"

namespace wisp::windows {

std::shared_ptr<SchemeResponse> SchemeResponse::Create(SchemeWindow* window, std::unique_ptr<SchemeEngine> engine,
                                                       std::string url, bool document, CancelFunc cancel,
                                                       size_t limit) {
  std::shared_ptr<SchemeResponse> response(
      new SchemeResponse(window, std::move(engine), std::move(url), document, std::move(cancel)));
  // The writer that finds the pipe full is the serving task: it must not touch
  // the response, so it only posts the hand-over. The weak reference lets a
  // response the core dropped meanwhile go.
  response->pipe_ = std::make_shared<Pipe>(
      limit, [post = window->SchemePoster(), weak = std::weak_ptr<SchemeResponse>(response)] {
        post([weak] {
          if (auto self = weak.lock()) self->HandOver();
        });
      });
  return response;
}

SchemeResponse::SchemeResponse(SchemeWindow* window, std::unique_ptr<SchemeEngine> engine, std::string url,
                               bool document, CancelFunc cancel)
    : window_(window),
      engine_(std::move(engine)),
      cancel_(std::move(cancel)),
      url_(std::move(url)),
      document_(document) {}

SchemeResponse::~SchemeResponse() {
  // The window's set holds a response until it is done, and done means
  // answered, so this is only a safety net: never leave the engine waiting for
  // a deferral that nobody completes. A stream keeps reading its pipe after the
  // response is gone.
  if (!engine_) return;
  engine_->AnswerNothing();
  pipe_->Release();
  CancelContext();
}

void SchemeResponse::Respond(int64_t status, const platform::Header& header) {
  if (done_ || answered_) return;
  status_ = status;
  header_ = header;
  if (window_->SchemeWindowClosed()) {
    Abort(WindowDestroyedError());
    return;
  }
  if (IsDownloadResponse(document_, status, header)) {
    // Shown as nothing in the page; the core fetches and saves it itself.
    Answer(204, {}, {});
    pipe_->Release();
    if (platform::WindowHandler* handler = window_->SchemeHandler()) handler->SchemeDownload(url_);
  }
}

void SchemeResponse::Write(std::string_view) {}

Status SchemeResponse::WriteBody(std::string_view data) { return pipe_->Write(data); }

void SchemeResponse::HandOver() {
  if (answered_ || done_) return;
  if (window_->SchemeWindowClosed()) {
    Abort(WindowDestroyedError());
    return;
  }
  if (status_ == 0) status_ = 200;
  answered_ = true;
  streaming_ = true;
  std::unique_ptr<SchemeEngine> engine = std::move(engine_);
  // The stream now owns the context's end: it cancels once the engine lets go.
  engine->AnswerStream(status_, header_, pipe_, ContentLengthOf(header_), cancel_);
}

void SchemeResponse::Finish() {
  if (done_) return;
  done_ = true;
  window_->RemoveSchemeResponse(this);
  pipe_->Close();
  if (answered_) return;  // streaming: the engine reads what is buffered, then the end
  if (status_ == 0) status_ = 200;
  Answer(status_, header_, pipe_->Take());
  pipe_->Release();
}

void SchemeResponse::Fail(const Error& err) {
  if (done_) return;
  done_ = true;
  window_->RemoveSchemeResponse(this);
  if (streaming_) {
    pipe_->Fail(err);
    return;
  }
  if (!answered_) {
    Answer(502, {{"Content-Type", {"text/plain; charset=utf-8"}}}, err.Text());
  }
  pipe_->Release();
}

void SchemeResponse::Abort(const Error& err) {
  if (done_) return;
  done_ = true;
  window_->RemoveSchemeResponse(this);
  if (streaming_) pipe_->Fail(err);
  if (!answered_) {
    answered_ = true;
    if (auto engine = std::move(engine_)) engine->AnswerNothing();
  }
  pipe_->Release();
  CancelContext();
}

void SchemeResponse::Answer(int64_t status, const platform::Header& header, std::string body) {
  answered_ = true;
  std::unique_ptr<SchemeEngine> engine = std::move(engine_);
  if (engine) {
    if (status == 0 || window_->SchemeWindowClosed()) {
      engine->AnswerNothing();
    } else {
      engine->AnswerWhole(status, header, std::move(body));
    }
  }
  // The answer is complete: a handler still running sees cancellation.
  CancelContext();
}

void SchemeResponse::CancelContext() {
  if (CancelFunc cancel = std::exchange(cancel_, nullptr)) cancel();
}

}  // namespace wisp::windows
