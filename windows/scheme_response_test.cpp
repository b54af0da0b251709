/*
 * Tests SchemeResponse against a fake engine that logs each answer and a fake window whose
 * UI-thread queue the test runs by hand, so each test decides when a posted hand-over runs. Writer
 * threads play the core's serving task, and the test thread plays the UI thread, calling Respond,
 * Finish, Fail and Abort. Each test checks which answer the engine got and how many times, the
 * status, header and body, whether the response left the window's set, and whether the request's
 * context was cancelled. CoreServingTest drives the same response through ServeScheme, whose
 * UI-thread calls such as Finish wait in a manual queue until RunAll.
 */
#include "windows/scheme_response.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "core/scheme/scheme_serve.h"
#include "core/scheme/scheme_test_util.h"
#include "platform/base_window.h"
#include "testing/watchdog.h"

namespace wisp::windows {
namespace {

// Four chunks fill Pipe::kSchemeLimit exactly (the first test gets a body of kSchemeLimit bytes
// from four writes), so the fifth write is the first to find the pipe full.
constexpr size_t kChunk = 256 * 1024;

// What the engine was told: one entry per answer.
struct EngineLog {
  std::vector<std::string> answers;  // "nothing", "whole", "stream"
  int64_t status = 0;
  platform::Header header;
  std::string body;
  std::shared_ptr<Pipe> pipe;
  int64_t size = 0;
  // Bytes in the pipe when AnswerStream was called: how much the response had buffered before the
  // hand-over.
  size_t buffered_at_answer = 0;
};

// Appends one entry to the shared log per call; AnswerStream ignores the cancel function.
class FakeEngine final : public SchemeEngine {
 public:
  explicit FakeEngine(EngineLog* log) : log_(log) {}
  void AnswerNothing() override { log_->answers.push_back("nothing"); }
  void AnswerWhole(int64_t status, const platform::Header& header, std::string body) override {
    log_->answers.push_back("whole");
    log_->status = status;
    log_->header = header;
    log_->body = std::move(body);
  }
  void AnswerStream(int64_t status, const platform::Header& header, std::shared_ptr<Pipe> pipe, int64_t size,
                    CancelFunc) override {
    log_->answers.push_back("stream");
    log_->status = status;
    log_->header = header;
    // Read before the move below, which leaves the parameter empty.
    log_->buffered_at_answer = pipe->Buffered();
    log_->pipe = std::move(pipe);
    log_->size = size;
  }

 private:
  EngineLog* log_;
};

// Collects the URLs the response diverts to a download, in call order.
class DownloadHandler final : public platform::BaseWindowHandler {
 public:
  void SchemeDownload(const std::string& url) override { downloads.push_back(url); }
  std::vector<std::string> downloads;
};

// A window whose UI-thread queue the test drives by hand.
class FakeWindow final : public SchemeWindow {
 public:
  bool SchemeWindowClosed() override { return closed; }
  platform::WindowHandler* SchemeHandler() override { return &handler; }
  void AddSchemeResponse(std::shared_ptr<SchemeResponse> response) override { schemes.push_back(std::move(response)); }
  // Removes by raw pointer, the only thing a response passes when it leaves the set.
  void RemoveSchemeResponse(SchemeResponse* response) override {
    std::erase_if(schemes, [&](const auto& r) { return r.get() == response; });
  }
  // Only queues and always reports success; nothing runs until RunPosted, so a test can let a
  // write, Fail or Finish happen before the hand-over.
  std::function<bool(Task)> SchemePoster() override {
    return [this](Task task) {
      std::lock_guard lock(mu);
      posted.push_back(std::move(task));
      cv.notify_all();
      return true;
    };
  }

  // Runs the first posted task once one arrives.
  void RunPosted() {
    std::unique_lock lock(mu);
    cv.wait(lock, [&] { return !posted.empty(); });
    Task task = std::move(posted.front());
    posted.pop_front();
    // Unlocked before running, because a task that posts again would lock the non-recursive mu a
    // second time.
    lock.unlock();
    task();
  }
  size_t Posted() {
    std::lock_guard lock(mu);
    return posted.size();
  }

  // How the host aborts on close: over a copy, since responses leave the set.
  void Close() {
    // Set before the aborts, as a host being destroyed reports itself closed to any response that
    // asks.
    closed = true;
    // Abort makes the response remove itself from `schemes`, which would upset a loop over the set
    // itself.
    auto copy = schemes;
    for (auto& r : copy) r->Abort(WindowDestroyedError());
  }

  bool closed = false;
  DownloadHandler handler;
  std::vector<std::shared_ptr<SchemeResponse>> schemes;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Task> posted;
};

class SchemeResponseTest : public ::testing::Test {
 protected:
  std::shared_ptr<SchemeResponse> Make(bool document = false) {
    // The context is kept so that tests can see whether the response cancelled it; each call
    // replaces the previous one.
    auto [context, cancel] = Context::WithCancel(Context::Background());
    context_ = context;
    auto response = SchemeResponse::Create(&window_, std::make_unique<FakeEngine>(&log_), "wisp://localhost/a",
                                           document, cancel);
    // Create does not add the response, so this does it as the host would, letting tests check
    // that the set is emptied once the response is done.
    window_.AddSchemeResponse(response);
    return response;
  }

  // A writer on its own thread, as the core's serving task: `chunks` writes of
  // 256 KiB (or until a write fails), then the result of the last one.
  std::thread Writer(std::shared_ptr<SchemeResponse> response, size_t chunks, Status* last) {
    // Captures the shared pointer so the response lives as long as the thread, and `last`, which
    // the test reads only after join.
    return std::thread([response, chunks, last] {
      for (size_t i = 0; i < chunks; ++i) {
        // Chunk i is filled with 'a' + i % 26, so a reader can check order from the first byte of
        // each chunk.
        std::string chunk(kChunk, static_cast<char>('a' + i % 26));
        *last = response->WriteBody(chunk);
        if (!last->ok()) return;
      }
    });
  }

  testing::Watchdog watchdog_{"scheme response test"};
  FakeWindow window_;
  EngineLog log_;
  ContextPtr context_;
};

TEST_F(SchemeResponseTest, ExactlyTheLimitInQuarterChunksIsAnsweredWhole) {
  auto response = Make();
  response->Respond(201, {{"Content-Type", {"text/plain"}}});
  // 4 × 256 KiB = 1 MiB: each write still fits, so none blocks or posts.
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(response->WriteBody(std::string(kChunk, 'x')).ok());
  EXPECT_EQ(window_.Posted(), 0u);  // only a write that finds the pipe full asks for the hand-over
  response->Finish();
  ASSERT_EQ(log_.answers, std::vector<std::string>{"whole"});
  EXPECT_EQ(log_.status, 201);
  EXPECT_EQ(log_.header.at("Content-Type").front(), "text/plain");
  EXPECT_EQ(log_.body, std::string(Pipe::kSchemeLimit, 'x'));
  EXPECT_TRUE(window_.schemes.empty());
  EXPECT_TRUE(context_->Done());  // the answer is complete
}

TEST_F(SchemeResponseTest, TenMiBStreamsAndThePipeStaysBounded) {
  const size_t chunks = 40;
  auto response = Make();
  response->Respond(200, {{"Content-Length", {std::to_string(chunks * kChunk)}}});
  Status last;
  std::thread writer = Writer(response, chunks, &last);
  window_.RunPosted();  // the hand-over: the fifth write found 1 MiB buffered
  ASSERT_EQ(log_.answers, std::vector<std::string>{"stream"});
  // Four writes were buffered when the fifth found the pipe full and posted; that fifth write is
  // still waiting.
  EXPECT_EQ(log_.buffered_at_answer, Pipe::kSchemeLimit);
  EXPECT_EQ(log_.size, static_cast<int64_t>(chunks * kChunk));
  EXPECT_TRUE(response->IsStreaming());

  // The largest Buffered value the reader sees; it may exceed the limit by at most the one write
  // in progress, which is the bound checked below.
  size_t most = 0;
  std::string got;
  std::thread reader([&] {
    std::string buf(64 * 1024, 0);
    for (;;) {
      most = std::max(most, log_.pipe->Buffered());
      auto n = log_.pipe->Read(buf.data(), buf.size());
      got.append(buf.data(), n.count);
      // Any error ends the loop; after Finish it must be EOF, with every byte already read.
      if (n.err) {
        EXPECT_TRUE(n.err->Is(ErrKind::kEOF)) << n.err->Text();
        return;
      }
    }
  });
  // Finish only after the writer has joined, so all 40 writes are in the pipe before the stream
  // ends.
  writer.join();
  ASSERT_TRUE(last.ok()) << last.Err().Text();
  response->Finish();  // the stream ends after the buffered bytes
  reader.join();
  ASSERT_EQ(got.size(), chunks * kChunk);
  for (size_t i = 0; i < chunks; ++i) ASSERT_EQ(got[i * kChunk], static_cast<char>('a' + i % 26)) << i;
  EXPECT_LE(most, Pipe::kSchemeLimit + kChunk);
  EXPECT_EQ(log_.answers.size(), 1u);
  EXPECT_TRUE(window_.schemes.empty());
}

TEST_F(SchemeResponseTest, ClosingTheWindowWhileStreamingStopsTheWriter) {
  auto response = Make();
  response->Respond(200, {});
  Status last;
  // No reader starts, so after four chunks the writer blocks until Close aborts the stream.
  std::thread writer = Writer(response, 1000, &last);  // far more than anyone reads
  window_.RunPosted();
  ASSERT_EQ(log_.answers, std::vector<std::string>{"stream"});
  window_.Close();
  writer.join();
  ASSERT_FALSE(last.ok());
  EXPECT_TRUE(context_->Done());
  EXPECT_TRUE(response->IsDone());
  EXPECT_TRUE(window_.schemes.empty());
  char byte;
  EXPECT_TRUE(log_.pipe->Read(&byte, 1).err);  // the engine's next read fails
  EXPECT_EQ(log_.answers.size(), 1u);
}

TEST_F(SchemeResponseTest, FailBeforeAnswerGives502Text) {
  auto response = Make();
  response->Respond(200, {{"Content-Type", {"image/png"}}});
  // These bytes are dropped: a failure before any answer replaces both the body and the header
  // given to Respond.
  ASSERT_TRUE(response->WriteBody("half a picture").ok());
  response->Fail(Error("wisp: the file went away"));
  ASSERT_EQ(log_.answers, std::vector<std::string>{"whole"});
  EXPECT_EQ(log_.status, 502);
  EXPECT_EQ(log_.header, (platform::Header{{"Content-Type", {"text/plain; charset=utf-8"}}}));
  EXPECT_EQ(log_.body, "wisp: the file went away");
  EXPECT_TRUE(window_.schemes.empty());
}

TEST_F(SchemeResponseTest, FailWhileStreamingBreaksTheEnginesRead) {
  auto response = Make();
  Status last;
  // Respond is never called, so the stream gets status 200 and size -1, as no Content-Length was
  // given.
  std::thread writer = Writer(response, 5, &last);  // the fifth write waits for a reader
  window_.RunPosted();
  ASSERT_EQ(log_.answers, std::vector<std::string>{"stream"});
  EXPECT_EQ(log_.status, 200);  // none was given
  EXPECT_EQ(log_.size, -1);
  response->Fail(Error("wisp: disk error"));
  writer.join();
  ASSERT_FALSE(last.ok());
  EXPECT_EQ(last.Err().Text(), "wisp: disk error");
  // Twice the limit, so one read can take everything buffered; it returns the four buffered chunks
  // together with the failure, not the blocked fifth chunk.
  std::string buf(2 * Pipe::kSchemeLimit, 0);
  auto n = log_.pipe->Read(buf.data(), buf.size());
  EXPECT_EQ(n.count, Pipe::kSchemeLimit);  // what was buffered, then the failure
  ASSERT_TRUE(n.err);
  EXPECT_EQ(n.err->Text(), "wisp: disk error");
  EXPECT_EQ(log_.answers.size(), 1u);
}

TEST_F(SchemeResponseTest, DocumentDownloadAnswers204AndHandsTheURLToTheCore) {
  struct Case {
    bool document;
    int64_t status;
    platform::Header header;
    bool download;
  };
  // As the outcomes show: a document answered with an attachment disposition (case and a leading
  // space as written) or with an octet-stream type is diverted; a non-document request or a 302 is
  // not.
  const Case cases[] = {
      {true, 200, {{"Content-Disposition", {" Attachment; filename=a.zip"}}}, true},
      {true, 200, {{"Content-Type", {"application/octet-stream"}}}, true},
      {false, 200, {{"Content-Disposition", {"attachment"}}}, false},
      {true, 302, {{"Content-Disposition", {"attachment"}}}, false},
  };
  for (const Case& c : cases) {
    // Reset for each case; Make also replaces the context and adds a fresh response.
    log_ = {};
    window_.handler.downloads.clear();
    auto response = Make(c.document);
    response->Respond(c.status, c.header);
    // Without a diversion Respond answers nothing yet; Finish then answers, and the case ends
    // there.
    if (!c.download) {
      EXPECT_TRUE(log_.answers.empty());
      EXPECT_TRUE(window_.handler.downloads.empty());
      response->Finish();
      continue;
    }
    ASSERT_EQ(log_.answers, std::vector<std::string>{"whole"});
    EXPECT_EQ(log_.status, 204);
    EXPECT_TRUE(log_.body.empty());
    EXPECT_EQ(window_.handler.downloads, std::vector<std::string>{"wisp://localhost/a"});
    // After the 204 the body has nowhere to go, so writes fail with the reader-gone text, which
    // tells the serving task to stop.
    Status write = response->WriteBody("bytes");
    ASSERT_FALSE(write.ok());
    EXPECT_EQ(write.Err().Text(), kReaderGoneText);
    response->Finish();
    EXPECT_EQ(log_.answers.size(), 1u);
    EXPECT_TRUE(window_.schemes.empty());
  }
}

TEST_F(SchemeResponseTest, ClosedWindowGetsNoResponse) {
  // Closed before Respond: aborted; closed before Finish: completed empty.
  for (bool before_respond : {true, false}) {
    log_ = {};
    auto response = Make();
    // With true the window is closed before Respond, with false only before Finish; both must end
    // with the request completed without a response.
    if (before_respond) window_.closed = true;
    response->Respond(200, {});
    window_.closed = true;
    response->Finish();
    EXPECT_EQ(log_.answers, std::vector<std::string>{"nothing"}) << before_respond;
    EXPECT_TRUE(context_->Done());
    EXPECT_TRUE(response->IsDone());
    // Reopen and empty the set so the next case starts as a fresh window would.
    window_.closed = false;
    window_.schemes.clear();
  }
}

TEST_F(SchemeResponseTest, AHandOverAfterTheEndChangesNothing) {
  auto response = Make();
  Status last;
  std::thread writer = Writer(response, 5, &last);
  // The fifth write asked for the hand-over; the handler fails first.
  while (window_.Posted() == 0) std::this_thread::yield();
  response->Fail(Error("wisp: gave up"));
  writer.join();
  EXPECT_FALSE(last.ok());  // the blocked write ends with the released pipe
  // The stale hand-over, then Finish, Abort and Respond: none may add a second answer or replace
  // the 502 from Fail.
  window_.RunPosted();
  response->Finish();
  response->Abort(WindowDestroyedError());
  response->Respond(200, {});
  ASSERT_EQ(log_.answers, std::vector<std::string>{"whole"});
  EXPECT_EQ(log_.status, 502);
}

// The core's scheme serving on the responder: a handler that writes `size`
// bytes in uneven pieces, served on a task of its own while the test thread
// plays the UI thread.
class CoreServingTest : public SchemeResponseTest {
 protected:
  std::thread Serve(std::shared_ptr<SchemeResponse> response, size_t size) {
    // The request carries the test's context and this response as its responder; it is copied into
    // the thread, which outlives this function.
    platform::SchemeRequest request;
    request.Context = context_;
    request.Method = "GET";
    request.URL = "wisp://localhost/a";
    request.Responder = response;
    return std::thread([this, request, size] {
      HttpHandler handler = [size](ResponseWriter& w, const HttpRequest&) {
        w.Header()["Content-Type"] = {"application/x-test"};
        w.Header()["Content-Length"] = {std::to_string(size)};
        // Pieces of 100000 bytes, the last one shorter; the handler stops at the first failed
        // write, as when the engine has let go of the body.
        for (size_t sent = 0; sent < size;) {
          size_t n = std::min<size_t>(100000, size - sent);
          // One letter per piece: bytes 0 to 99999 are 'A', 100000 to 199999 are 'B', and so on,
          // wrapping after 'Z'.
          std::string piece(n, static_cast<char>('A' + sent / 100000 % 26));
          if (!w.Write(piece).ok()) return;
          sent += n;
        }
      };
      ServeScheme(SchemeCaller{}, handler, request, queue_);
    });
  }
  // Rebuilds the handler's byte pattern: Expected(300000) is 100000 each of 'A', 'B' and 'C'.
  static std::string Expected(size_t size) {
    std::string out;
    for (size_t sent = 0; sent < size; sent += 100000) {
      out.append(std::min<size_t>(100000, size - sent), static_cast<char>('A' + sent / 100000 % 26));
    }
    return out;
  }

  testing_pages::ManualQueue queue_;
};

TEST_F(CoreServingTest, SmallBodyIsAnsweredWhole) {
  // Below the 1 MiB limit, so no write blocks and nothing is posted to the window.
  const size_t size = 300000;
  auto response = Make();
  Serve(response, size).join();
  queue_.RunAll();  // Finish
  ASSERT_EQ(log_.answers, std::vector<std::string>{"whole"});
  EXPECT_EQ(log_.status, 200);
  EXPECT_EQ(log_.header.at("Content-Type").front(), "application/x-test");
  EXPECT_EQ(log_.body, Expected(size));
  EXPECT_EQ(window_.Posted(), 0u);
}

TEST_F(CoreServingTest, LargeBodyStreams) {
  // Three times the limit plus an odd tail, so the last piece is short and the stream ends off a
  // read-buffer boundary.
  const size_t size = 3 * Pipe::kSchemeLimit + 12345;
  auto response = Make();
  std::thread serving = Serve(response, size);
  window_.RunPosted();  // the hand-over
  ASSERT_EQ(log_.answers, std::vector<std::string>{"stream"});
  EXPECT_EQ(log_.size, static_cast<int64_t>(size));
  std::string got;
  std::thread reader([&] {
    std::string buf(100 * 1024, 0);
    for (;;) {
      auto n = log_.pipe->Read(buf.data(), buf.size());
      got.append(buf.data(), n.count);
      // The first error ends reading, whether EOF or a failure; the comparison below shows which
      // bytes arrived.
      if (n.err) return;
    }
  });
  serving.join();
  queue_.RunAll();  // Finish: the stream ends after what is buffered
  reader.join();
  EXPECT_EQ(got, Expected(size));
  EXPECT_TRUE(window_.schemes.empty());
}

}  // namespace
}  // namespace wisp::windows
