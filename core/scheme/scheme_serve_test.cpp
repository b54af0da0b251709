/*
 * Tests the scheme-serving path end to end without a UI thread. ServeScheme runs on the test
 * thread and a ManualQueue collects what it posts; draining the queue replays the responder calls
 * in order into a RecordingResponder, whose status, header, body and call log are then checked.
 * The cases cover the file server (routing, ranges, conditional requests and path escapes),
 * SchemeWriter chunking and back-pressure, handlers that throw, the shape of the HttpRequest,
 * CORS, the front end and downloads. A test that registers a scheme removes it before ending,
 * because the handler table is process-wide.
 */
#include "core/scheme/scheme_serve.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "base/env.h"
#include "core/scheme/file_server.h"
#include "core/scheme/frontend.h"
#include "core/scheme/scheme_test_util.h"
#include "testing/scratch_folder.h"

const wisp::FileTree& PagesTestTree();

namespace wisp {
namespace {

using testing_pages::BodyWriterResponder;
using testing_pages::ManualQueue;
using testing_pages::RecordingResponder;

// Builds an engine-style request. Without a responder it gets a RecordingResponder; any responder
// passed in must be one or derive from it, because Serve casts to that type.
platform::SchemeRequest Request(std::string method, std::string url, Header header = {},
                                std::shared_ptr<platform::SchemeResponder> responder = nullptr) {
  platform::SchemeRequest req;
  req.Method = std::move(method);
  req.URL = std::move(url);
  req.Header = std::move(header);
  req.Responder = responder ? responder : std::make_shared<RecordingResponder>();
  return req;
}

// What the responder was told, copied out before the request goes away.
RecordingResponder Serve(const HttpHandler& handler, const platform::SchemeRequest& req, SchemeCaller caller = {}) {
  // ServeScheme returns only after the handler is done, so by the time RunAll returns every posted
  // responder call has run in order. The recorder is copied so the result outlives the request.
  ManualQueue q;
  ServeScheme(caller, handler, req, q.Queue());
  q.RunAll();
  return *std::static_pointer_cast<RecordingResponder>(req.Responder);
}

TEST(FileServer, Table) {
  auto fs = FileServer(EmbeddedSource(PagesTestTree()));
  // Each case gives the expected status, plus the Content-Type and Location to check when they are
  // not empty. Redirects are relative: index.html goes to "./", a folder without its slash to
  // "docs/", and a file asked for with a trailing slash to "../app.js". A ".." segment or an
  // encoded backslash is refused with 400.
  struct Case {
    const char* url;
    int status;
    const char* type;  // "" = do not check
    const char* location;
  } cases[] = {
      {"wisp://localhost/", 200, "text/html; charset=utf-8", ""},
      {"wisp://localhost/settings/profile", 200, "text/html; charset=utf-8", ""},
      {"wisp://localhost/missing.js", 404, "text/plain; charset=utf-8", ""},
      {"wisp://localhost/index.html", 301, "", "./"},
      {"wisp://localhost/docs", 301, "", "docs/"},
      {"wisp://localhost/docs/", 200, "text/html; charset=utf-8", ""},
      {"wisp://localhost/app.js/", 301, "", "../app.js"},
      {"wisp://localhost/app.js", 200, "text/javascript; charset=utf-8", ""},
      {"wisp://localhost/fonts/a.ttf", 200, "font/ttf", ""},
      {"wisp://localhost/../index.html", 400, "", ""},
      {"wisp://localhost/a%5Cb.js", 400, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    auto r = Serve(fs, Request("GET", c.url));
    EXPECT_EQ(r.status, c.status);
    if (*c.type) {
      EXPECT_EQ(HeaderGet(r.header, "Content-Type"), c.type);
    }
    if (*c.location) {
      EXPECT_EQ(HeaderGet(r.header, "Location"), c.location);
    }
    // A 404 carries the text written by HttpError, trailing newline included.
    if (c.status == 404) {
      EXPECT_EQ(r.body, "404 page not found\n");
    }
    // Every answer, error or not, must end with a finish call.
    EXPECT_EQ(r.calls.back(), "finish");
  }
  auto root = Serve(fs, Request("GET", "wisp://localhost/"));
  EXPECT_EQ(root.body, *PagesTestTree().Read("index.html"));
}

TEST(FileServer, RangesAndConditions) {
  auto fs = FileServer(EmbeddedSource(PagesTestTree()));
  auto part = Serve(fs, Request("GET", "wisp://localhost/big.txt", {{"Range", {"bytes=10-19"}}}));
  EXPECT_EQ(part.status, 206);
  EXPECT_EQ(HeaderGet(part.header, "Content-Range"), "bytes 10-19/1000");
  EXPECT_EQ(part.body.size(), 10u);

  auto tail = Serve(fs, Request("GET", "wisp://localhost/big.txt", {{"Range", {"bytes=-100"}}}));
  EXPECT_EQ(tail.status, 206);
  EXPECT_EQ(HeaderGet(tail.header, "Content-Range"), "bytes 900-999/1000");

  auto beyond = Serve(fs, Request("GET", "wisp://localhost/big.txt", {{"Range", {"bytes=5000-"}}}));
  EXPECT_EQ(beyond.status, 416);
  EXPECT_EQ(HeaderGet(beyond.header, "Content-Range"), "bytes */1000");

  auto bad = Serve(fs, Request("GET", "wisp://localhost/big.txt", {{"Range", {"bytes=9-3"}}}));
  EXPECT_EQ(bad.status, 416);
}

TEST(FileServer, FolderTreeNeverLeavesItsFolder) {
  namespace fs = std::filesystem;
  testing::ScratchFolder scratch("wisp-pages-folder-");
  const fs::path& root = scratch.path();
  fs::create_directories(root / "site");
  { std::ofstream(root / "secret.txt") << "secret"; }
  { std::ofstream(root / "site" / "index.html") << "<!doctype html><p>hi"; }
  auto server = FileServer(FolderSource((root / "site").string()));
  // The served folder sits beside secret.txt. Each encoded escape (a dot-dot segment, backslashes,
  // a drive prefix, a NUL byte) must fail without any of the secret's text in the body.
  for (const char* url : {"wisp://localhost/..%2Fsecret.txt", "wisp://localhost/a/..%5C..%5Csecret.txt",
                          "wisp://localhost/C:%2Fsecret.txt", "wisp://localhost/x%00.txt"}) {
    SCOPED_TRACE(url);
    auto r = Serve(server, Request("GET", url));
    EXPECT_NE(r.status, 200);
    EXPECT_EQ(r.body.find("secret"), std::string::npos);
  }
  auto ok = Serve(server, Request("GET", "wisp://localhost/"));
  EXPECT_EQ(ok.status, 200);
  EXPECT_FALSE(HeaderGet(ok.header, "Last-Modified").empty());
  // Sending the same Last-Modified value back as If-Modified-Since must give 304.
  auto again = Serve(server, Request("GET", "wisp://localhost/", {{"If-Modified-Since", {HeaderGet(ok.header, "Last-Modified")}}}));
  EXPECT_EQ(again.status, 304);
}

// A handler that writes nothing still gets exactly one respond and one finish, answered as 200
// plain text. An explicit 204 carries no Content-Type, and no handler at all gives 404.
TEST(SchemeWriter, NothingWrittenIsAnEmptyPlainTextAnswer) {
  auto r = Serve([](ResponseWriter&, const HttpRequest&) {}, Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(r.status, 200);
  EXPECT_EQ(HeaderGet(r.header, "Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(r.calls, (std::vector<std::string>{"respond", "finish"}));

  auto nc = Serve([](ResponseWriter& w, const HttpRequest&) { w.WriteHeader(204); }, Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(nc.status, 204);
  EXPECT_EQ(nc.header.count("Content-Type"), 0u);

  auto none = Serve(nullptr, Request("GET", "other://x/"));
  EXPECT_EQ(none.status, 404);
}

// A body of exactly one chunk (262144 bytes) is a single write, with no empty write after it.
TEST(SchemeWriter, ExactlyOneChunkIsOneWrite) {
  auto r = Serve([](ResponseWriter& w, const HttpRequest&) { (void)w.Write(std::string(262144, 'a')); },
                Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"respond", "write:262144", "finish"}));
}

TEST(SchemeWriter, LargeBodyInOrderChunks) {
  std::string body;
  // 600 * 1024 = 614400 bytes, which is two full chunks of 262144 and a remainder of 90112.
  for (int i = 0; i < 600 * 1024; ++i) body += static_cast<char>('a' + i % 26);
  auto r = Serve([&](ResponseWriter& w, const HttpRequest&) { (void)w.Write(body); }, Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"respond", "write:262144", "write:262144", "write:90112", "finish"}));
  EXPECT_EQ(r.body, body);

  // With a responder that offers WriteBody, the same chunks go through body: calls instead of
  // write: calls.
  auto req = Request("GET", "wisp://localhost/x", {}, std::make_shared<BodyWriterResponder>());
  auto b = Serve([&](ResponseWriter& w, const HttpRequest&) { (void)w.Write(body); }, req);
  EXPECT_EQ(b.calls, (std::vector<std::string>{"respond", "body:262144", "body:262144", "body:90112", "finish"}));
  EXPECT_EQ(b.body, body);
}

TEST(SchemeWriter, FifthWaitingChunkBlocks) {
  ManualQueue q;
  auto req = Request("GET", "wisp://localhost/x");
  std::promise<void> wrote_fifth;
  std::atomic<int> chunks_accepted = 0;
  // The handler runs on its own thread, so the test can hold the UI queue still and watch the
  // fifth Write block.
  std::thread server([&] {
    ServeScheme({}, [&](ResponseWriter& w, const HttpRequest&) {
      std::string chunk(262144, 'z');
      for (int i = 0; i < 5; ++i) {
        (void)w.Write(chunk);
        ++chunks_accepted;
      }
      wrote_fifth.set_value();
    }, req, q.Queue());
  });
  auto fifth = wrote_fifth.get_future();
  // Respond and four chunks are posted; the fifth waits for the UI thread.
  while (q.Pending() < 5) std::this_thread::yield();
  // The fifth Write has not returned after 50 ms and only 4 chunks were accepted, which shows the
  // serving thread is waiting.
  EXPECT_EQ(fifth.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  EXPECT_EQ(chunks_accepted.load(), 4);
  q.RunOne();  // Respond
  q.RunOne();  // the first chunk: its slot frees the fifth
  fifth.wait();
  server.join();
  // Draining the rest delivers chunks two to five and the finish, 5 * 262144 = 1310720 bytes in
  // all.
  q.RunAll();
  auto& r = static_cast<RecordingResponder&>(*req.Responder);
  EXPECT_EQ(r.body.size(), 5u * 262144);
  EXPECT_EQ(r.calls.back(), "finish");
}

// A throw before the header is sent becomes a plain 500 without the handler's X-Partial header.
// After Flush has sent the header, the status stays 200 and the response ends in fail with the
// panic text, never in finish.
TEST(SchemeWriter, ThrowingHandlers) {
  auto before = Serve([](ResponseWriter& w, const HttpRequest&) {
    HeaderSet(w.Header(), "X-Partial", "1");
    w.WriteHeader(201);
    throw std::runtime_error("boom");
  }, Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(before.status, 500);
  EXPECT_EQ(before.header.count("X-Partial"), 0u);
  EXPECT_EQ(before.calls.back(), "finish");

  auto after = Serve([](ResponseWriter& w, const HttpRequest&) {
    (void)w.Write("partial");
    w.Flush();
    throw std::runtime_error("boom");
  }, Request("GET", "wisp://localhost/x"));
  EXPECT_EQ(after.status, 200);
  ASSERT_FALSE(after.calls.empty());
  EXPECT_EQ(after.calls.back(), "fail:wisp: panic serving wisp://localhost/x: boom");
  EXPECT_EQ(std::count(after.calls.begin(), after.calls.end(), "finish"), 0);
}

TEST(SchemeServe, RequestShape) {
  HttpRequest seen;
  auto capture = [&](ResponseWriter&, const HttpRequest& r) { seen = r; };
  platform::SchemeRequest req = Request("POST", "wisp://localhost/api/x?y=1");
  // An empty buffered body gives content_length 0, and the query stays part of request_uri.
  req.Body = std::make_shared<platform::BufferBody>("");
  SchemeCaller caller;
  caller.id = 7;
  (void)Serve(capture, req, caller);
  EXPECT_EQ(seen.request_uri, "/api/x?y=1");
  EXPECT_EQ(seen.remote_addr, "wisp:7");
  EXPECT_EQ(seen.content_length, 0);
  ASSERT_TRUE(seen.context);

  // A method containing a space is not an HTTP token, so the request is answered 400 before the
  // handler runs.
  auto bad = Serve(capture, Request("GE T", "wisp://localhost/"));
  EXPECT_EQ(bad.status, 400);
}

TEST(CORS, Table) {
  SchemeCaller trusted_app;
  trusted_app.is_trusted = [](std::string_view origin) { return origin == "wisp://localhost"; };
  SchemeCaller trusts_all;
  trusts_all.is_trusted = [](std::string_view) { return true; };
  bool reached = false;
  auto handler = [&](ResponseWriter& w, const HttpRequest&) { reached = true; (void)w.Write("ok"); };

  // The web-form origin is echoed as received; trust was decided on its app form.
  reached = false;
  auto echo = Serve(handler, Request("GET", "wisp://localhost/x", {{"Origin", {"http://wisp.localhost"}}}), trusted_app);
  EXPECT_TRUE(reached);
  EXPECT_EQ(HeaderGet(echo.header, "Access-Control-Allow-Origin"), "http://wisp.localhost");
  EXPECT_EQ(HeaderGet(echo.header, "Vary"), "Origin");

  reached = false;
  // A trusted preflight is answered 204 by AllowCORS itself, echoing the requested method and
  // headers, and never reaches the handler.
  auto pre = Serve(handler,
                  Request("OPTIONS", "wisp://localhost/x",
                          {{"Origin", {"http://wisp.localhost"}}, {"Access-Control-Request-Method", {"PUT"}},
                           {"Access-Control-Request-Headers", {"X-A"}}}),
                  trusted_app);
  EXPECT_FALSE(reached);
  EXPECT_EQ(pre.status, 204);
  EXPECT_EQ(HeaderGet(pre.header, "Access-Control-Max-Age"), "600");
  EXPECT_EQ(HeaderGet(pre.header, "Access-Control-Allow-Methods"), "PUT");
  EXPECT_EQ(HeaderGet(pre.header, "Access-Control-Allow-Headers"), "X-A");

  reached = false;
  // An untrusted preflight is not answered as one: it reaches the handler and gets no Allow-Origin
  // header.
  auto untrusted = Serve(handler,
                        Request("OPTIONS", "wisp://localhost/x",
                                {{"Origin", {"https://evil.example"}}, {"Access-Control-Request-Method", {"PUT"}}}),
                        trusted_app);
  EXPECT_TRUE(reached);
  EXPECT_EQ(untrusted.header.count("Access-Control-Allow-Origin"), 0u);

  // The opaque "null" origin is ignored even by a caller that trusts everything.
  auto null_origin = Serve(handler, Request("GET", "wisp://localhost/x", {{"Origin", {"null"}}}), trusts_all);
  EXPECT_EQ(null_origin.header.count("Access-Control-Allow-Origin"), 0u);
}

TEST(Frontend, NoTreeOutsideDevelopment) {
  SetDevelopmentModeForTesting(0);
  ClearFrontendForTesting();
  // Outside development, and with no front end set, the front-end handler answers a 404 page of
  // 366 bytes. Once a tree is set, the module's default handler for the app scheme serves it with
  // 200.
  auto r = Serve(FrontendHandler(), Request("GET", "wisp://localhost/"));
  EXPECT_EQ(r.status, 404);
  EXPECT_EQ(r.body.size(), 366u);
  EXPECT_NE(r.body.find("<title>No frontend</title>"), std::string::npos);
  SetFrontend(PagesTestTree());
  auto served = Serve(ProtocolModule::Get().HandlerFor("wisp://localhost/"), Request("GET", "wisp://localhost/"));
  EXPECT_EQ(served.status, 200);
  ClearFrontendForTesting();
  SetDevelopmentModeForTesting(-1);
}

// The development settings come from the wide environment on Windows: a value
// outside the ANSI code page arrives whole.
TEST(Frontend, DevURLKeepsNonAsciiText) {
  SetDevelopmentModeForTesting(1);
  // The URL holds non-ASCII bytes, and DevURL must return them unchanged; once the variable is
  // unset it returns "".
  const std::string url = "http://\xd0\xbf\xd0\xb5\xd0\xbb\xd0\xbb\xd0\xbe.localhost:5173/";
  SetEnv("WISP_DEV_URL", url);
  EXPECT_EQ(DevURL(), url);
  UnsetEnv("WISP_DEV_URL");
  EXPECT_EQ(DevURL(), "");
  SetDevelopmentModeForTesting(-1);
}

TEST(Frontend, ResolveURL) {
  SetDevelopmentModeForTesting(0);
  struct Case {
    const char* in;
    const char* want;
  } cases[] = {
      {"/", "wisp://localhost/"},
      {"", "wisp://localhost/"},
      {"help/a.html", "wisp://localhost/help/a.html"},
      {"/x/../y?q=1#f", "wisp://localhost/y?q=1#f"},
      {"https://example.org/a", "https://example.org/a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    auto got = ResolveURL(c.in);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, c.want);
  }
  SetDevelopmentModeForTesting(-1);
}

TEST(Download, Table) {
  namespace fs = std::filesystem;
  testing::ScratchFolder scratch("wisp-pages-download-");
  const fs::path& dir = scratch.path();
  // The test scheme answers by path: /missing is a 404, /broken throws after writing part of its
  // body, /moved is a 302, and every other path sends "payload" named report.bin.
  ProtocolModule::Get().Handle("dltest", [](ResponseWriter& w, const HttpRequest& r) {
    if (r.url.path == "/missing") return HttpError(w, "404 page not found", 404);
    if (r.url.path == "/broken") {
      HeaderSet(w.Header(), "Content-Disposition", "attachment; filename=\"kept.bin\"");
      (void)w.Write("new ");
      throw std::runtime_error("the source went away");
    }
    if (r.url.path == "/moved") {
      HeaderSet(w.Header(), "Location", "/file.bin");
      return w.WriteHeader(302);
    }
    HeaderSet(w.Header(), "Content-Disposition", "attachment; filename=\"report.bin\"");
    (void)w.Write("payload");
  });
  struct Outcome {
    std::string asked_name, path, err;
    int finished = 0;
  };
  // started records the suggested name and returns a path in the scratch folder, or "" to refuse.
  // finished counts its calls and keeps the path and the error text.
  auto download = [&](const std::string& url, bool refuse) {
    Outcome out;
    DownloadHooks hooks;
    hooks.started = [&](const std::string&, const std::string& name) {
      out.asked_name = name;
      return refuse ? std::string() : (dir / name).string();
    };
    hooks.finished = [&](const std::string&, const std::string& path, std::optional<Error> err) {
      ++out.finished;
      out.path = path;
      out.err = err ? err->Text() : "";
    };
    ManualQueue q;
    DownloadScheme(url, hooks, q.Queue());
    q.RunAll();
    return out;
  };
  auto read = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  // The temporary ofstream is destroyed at the end of the statement, so "old" is on disk before
  // the download starts; the download must replace it.
  std::ofstream(dir / "report.bin") << "old";
  auto ok = download("dltest://localhost/file", false);
  EXPECT_EQ(ok.asked_name, "report.bin");
  EXPECT_EQ(ok.err, "");
  EXPECT_EQ(read(ok.path), "payload");

  // A body that breaks off leaves the file it would have replaced as it was,
  // and nothing of its own behind.
  std::ofstream(dir / "kept.bin") << "old";
  auto broken = download("dltest://localhost/broken", false);
  EXPECT_EQ(broken.err, "wisp: downloading dltest://localhost/broken: panic: the source went away");
  EXPECT_EQ(read(dir / "kept.bin"), "old");
  // Only report.bin and kept.bin remain, which shows the broken download's .part file was removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);

  auto missing = download("dltest://localhost/missing", false);
  EXPECT_EQ(missing.err, "wisp: downloading dltest://localhost/missing: 404 Not Found");
  // A status of 300 or more saves nothing, so no path is reported.
  EXPECT_EQ(missing.path, "");

  auto moved = download("dltest://localhost/moved", false);
  EXPECT_EQ(moved.err, "wisp: downloading dltest://localhost/moved: 302 Found");
  EXPECT_FALSE(fs::exists(dir / "moved"));

  auto refused = download("dltest://localhost/file2", true);
  // A refused download reports nothing at all, not even an error.
  EXPECT_EQ(refused.finished, 0);

  auto unknown = download("nohandler://x/y", false);
  EXPECT_EQ(unknown.err, "wisp: cannot download nohandler://x/y");
  // The table is process-wide, so the test scheme is removed before later tests run.
  ProtocolModule::Get().Remove("dltest");
}

}  // namespace
}  // namespace wisp
