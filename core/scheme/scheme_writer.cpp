/*
 * Buffers a handler's body into kChunkSize chunks for the request's responder. The first Flush
 * sends the status and header, and sniffs Content-Type when it is unset. A responder that is also
 * a SchemeBodyWriter takes body bytes directly on the writing thread. Any other responder gets
 * each chunk as a posted Write, and tokens block the writer once kMaxQueued chunks are waiting.
 * FinishResponse ends the exchange with Finish or Fail.
 */
#include <algorithm>

#include "core/scheme/scheme_serve.h"

namespace wisp {

SchemeWriter::SchemeWriter(const platform::SchemeRequest& request, UIQueue& ui) : req_(request), ui_(ui) {}

SchemeWriter::~SchemeWriter() = default;

// A recorded write error wins. A finished context with no error of its own reports
// ContextCanceled.
std::optional<Error> SchemeWriter::Stopped() const {
  if (err_) return err_;
  if (req_.Context && req_.Context->Done()) return req_.Context->Err().value_or(ContextCanceled());
  return std::nullopt;
}

void SchemeWriter::WriteHeader(int status) {
  if (wrote_header_) return;
  wrote_header_ = true;
  status_ = status;
}

Result<size_t> SchemeWriter::Write(std::string_view data) {
  if (auto e = Stopped()) return *e;
  if (!wrote_header_) WriteHeader(200);
  size_t accepted = 0;
  while (accepted < data.size()) {
    if (chunked_ && buf_.capacity() < kChunkSize) buf_.reserve(kChunkSize);
    // Fills the buffer only up to kChunkSize, so a large write is split and flushed one full chunk
    // at a time.
    size_t n = std::min(kChunkSize - buf_.size(), data.size() - accepted);
    buf_.append(data.substr(accepted, n));
    accepted += n;
    if (buf_.size() == kChunkSize) {
      chunked_ = true;
      Flush();
      if (auto e = Stopped()) return *e;
    }
  }
  return data.size();
}

void SchemeWriter::Flush() {
  if (!wrote_header_) WriteHeader(200);
  if (!sent_header_) {
    sent_header_ = true;
    if (header_.find("Content-Type") == header_.end() && status_ != 204 && status_ != 304)
      HeaderSet(header_, "Content-Type", DetectContentType(buf_));
    // A deep copy: the handler's later changes must never reach the UI thread.
    auto copy = std::make_shared<const wisp::Header>(header_);
    auto responder = req_.Responder;
    const int status = status_;
    // This cast runs once, at the first flush, and it fixes the body path for every later chunk.
    body_ = dynamic_cast<platform::SchemeBodyWriter*>(responder.get());
    Task respond = [responder, status, copy] {
      if (responder) responder->Respond(status, *copy);
    };
    // OnMain runs Respond right away, so the header reaches the responder before the first
    // WriteBody on this thread.
    if (body_) {
      ui_.OnMain(std::move(respond));
    } else {
      ui_.Post(std::move(respond));
    }
  }
  if (buf_.empty()) return;
  if (body_) {
    if (!err_) {
      wisp::Status written = body_->WriteBody(buf_);
      if (!written.ok()) err_ = written.Err();
    }
    buf_.clear();  // keeps its storage for the next chunk
    return;
  }
  std::string chunk;
  chunk.swap(buf_);
  // Blocks here while kMaxQueued chunks are still waiting. The posted task gives its token back
  // after Write.
  TakeToken();
  auto tokens = queued_;
  auto responder = req_.Responder;
  bool posted = ui_.Post([responder, tokens, chunk = std::move(chunk)] {
    if (responder) responder->Write(chunk);
    std::lock_guard lock(tokens->mu);
    --tokens->count;
    tokens->cv.notify_all();
  });
  if (!posted) ReturnToken();  // the queue has shut down: the chunk is dropped
}

void SchemeWriter::TakeToken() {
  if (!queued_) queued_ = std::make_shared<Tokens>();
  std::unique_lock lock(queued_->mu);
  queued_->cv.wait(lock, [&] { return queued_->count < kMaxQueued; });
  ++queued_->count;
}

void SchemeWriter::ReturnToken() {
  std::lock_guard lock(queued_->mu);
  --queued_->count;
  queued_->cv.notify_all();
}

void SchemeWriter::ResetUnsent() {
  if (sent_header_) return;
  header_.clear();
  status_ = 0;
  wrote_header_ = false;
  buf_.clear();
}

// Runs once. A failure after the header went out posts Fail and drops any buffered bytes.
// Otherwise the remaining bytes are flushed and Finish is posted.
void SchemeWriter::FinishResponse(std::optional<Error> failure) {
  if (finished_) return;
  finished_ = true;
  auto responder = req_.Responder;
  if (failure && sent_header_) {
    buf_.clear();
    ui_.Post([responder, err = *failure] {
      if (responder) responder->Fail(err);
    });
    return;
  }
  Flush();
  ui_.Post([responder] {
    if (responder) responder->Finish();
  });
}

}  // namespace wisp
