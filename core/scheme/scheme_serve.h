#pragma once
// Serving app-scheme requests: the process-wide table of scheme handlers, the
// response writer that streams a handler's answer to a backend's responder, the
// cross-origin rules, and downloads of app-scheme URLs.
//
// Each request is served on a task of its own, so handlers may block. The
// responder's Respond, Write and Finish run on the UI thread in the order issued
// (one serving task posts them to one FIFO queue); WriteBody, when the responder
// offers it, runs on the serving task. At most 4 chunks of 262144 bytes are
// posted and unwritten per request: the serving task blocks on the fifth.
//
// A handler that throws before its header was sent answers 500 with an empty
// header; one that throws after it fails the response (the engine sees a broken
// response rather than a short one passed off as complete).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <vector>

#include "base/task.h"
#include "base/ui_queue.h"
#include "core/scheme/scheme_http.h"
#include "platform/scheme.h"

namespace wisp {

// Who asked: the window (the host window for an embedded web view).
struct SchemeCaller {
  int64_t id = 0;
  std::function<bool(std::string_view)> is_trusted;  // the window's trust test of a URL or origin
  std::shared_ptr<void> window;                       // carried in the request context
  std::shared_ptr<void> page;
};

class ProtocolModule {
 public:
  static ProtocolModule& Get();

  // Adds or replaces the handler of `scheme` (an entry for "wisp" replaces the
  // built-in front end).
  void Handle(std::string_view scheme, HttpHandler handler);
  void Remove(std::string_view scheme);
  bool IsHandled(std::string_view scheme) const;
  // Every registered scheme, then "wisp" unless it is registered.
  std::vector<std::string> Schemes() const;
  // The handler for `url`, or an empty function.
  HttpHandler HandlerFor(std::string_view url) const;
  // Starts serving on a task of its own and returns at once; the response
  // reaches the engine through `ui` (the application's queue, which outlives
  // every request). UI thread.
  void Serve(SchemeCaller caller, platform::SchemeRequest request, UIQueue& ui);

 private:
  mutable std::shared_mutex mu_;
  std::map<std::string, HttpHandler> table_;
};

bool IsAppScheme(std::string_view scheme);

class SchemeWriter final : public ResponseWriter {
 public:
  static constexpr size_t kChunkSize = 262144;
  static constexpr size_t kMaxQueued = 4;

  SchemeWriter(const platform::SchemeRequest& request, UIQueue& ui);
  ~SchemeWriter() override;

  wisp::Header& Header() override { return header_; }
  void WriteHeader(int status) override;
  Result<size_t> Write(std::string_view data) override;
  void Flush() override;

  // Ends the response: Flush, then Finish (or Fail when `failure` is given and
  // the header was already sent). Once.
  void FinishResponse(std::optional<Error> failure = std::nullopt);

  bool WroteHeader() const { return wrote_header_; }
  bool SentHeader() const { return sent_header_; }
  int Status() const { return status_; }
  // Forgets a decided but unsent answer, for the 500 of a failed handler.
  void ResetUnsent();

 private:
  std::optional<Error> Stopped() const;
  void TakeToken();
  void ReturnToken();

  const platform::SchemeRequest& req_;
  UIQueue& ui_;
  wisp::Header header_;
  int status_ = 0;
  bool wrote_header_ = false;
  std::string buf_;
  bool chunked_ = false;
  bool sent_header_ = false;
  bool finished_ = false;
  platform::SchemeBodyWriter* body_ = nullptr;
  std::optional<Error> err_;

  struct Tokens {
    std::mutex mu;
    std::condition_variable cv;
    size_t count = 0;
  };
  std::shared_ptr<Tokens> queued_;  // created on first use
};

// Serves one request with `handler` (which may be empty) on the calling thread.
void ServeScheme(const SchemeCaller& caller, const HttpHandler& handler, const platform::SchemeRequest& request,
                 UIQueue& ui);

// Adds the CORS headers for a trusted origin; true when a preflight was answered.
bool AllowCORS(const SchemeCaller& caller, wisp::Header& response_header, const HttpRequest& request);

// What a download of an app-scheme URL reports to its window.
struct DownloadHooks {
  // Asked on the UI thread, waited for: the destination path, "" to refuse.
  std::function<std::string(const std::string& url, const std::string& name)> started;
  // Posted to the UI thread.
  std::function<void(const std::string& url, const std::string& path, std::optional<Error> err)> finished;
};

// Fetches `url` through its handler and saves the body (on the calling thread).
void DownloadScheme(const std::string& url, const DownloadHooks& hooks, UIQueue& ui);

}  // namespace wisp
