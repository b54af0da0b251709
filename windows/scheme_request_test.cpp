// The request path against stand-ins for WebView2's event arguments, request,
// headers, deferral, environment and response: what the engine would be told.
#include "windows/scheme_request.h"

#include "windows/com.h"  // first: <windows.h>, without its clashing macros

#include <deque>
#include <map>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/base_window.h"
#include "windows/body_stream.h"
#include "windows/com.h"
#include "windows/webview2_api.h"

namespace wisp::windows {
namespace {

// Six of these make 1,572,864 bytes, enough that the writes in
// LargeBodyReachesTheEngineAsABodyStream fill the pipe and post the hand-over before any Finish.
constexpr size_t kChunk = 256 * 1024;

// IUnknown of a stand-in that lives on the stack: counts, never deletes.
template <class I>
class Fake : public I {
 public:
  // Only IUnknown and the interface's own IID are answered, with the reference added that COM
  // callers expect to release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (riid == IID_IUnknown || riid == I::kIid) {
      AddRef();
      *out = static_cast<I*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Release never deletes: objects live on the test's stack, so a count that returns to 1 shows
  // that the code under test released everything it took.
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override { return --refs; }
  ULONG refs = 1;
};

// Allocated with CoTaskMemAlloc, so code that takes over the string can free it as it would an
// engine-made one; the copy includes the terminator, hence size + 1.
LPWSTR TaskString(const std::string& text) {
  std::wstring wide = U16(text);
  auto* out = static_cast<LPWSTR>(Ole32().CoTaskMemAlloc((wide.size() + 1) * sizeof(wchar_t)));
  std::copy(wide.c_str(), wide.c_str() + wide.size() + 1, out);
  return out;
}

// Walks `headers` in order; at_ is the current position, and GetCurrentHeader fails past the end.
class FakeIterator final : public Fake<wv2::ICoreWebView2HttpHeadersCollectionIterator> {
 public:
  HRESULT STDMETHODCALLTYPE GetCurrentHeader(LPWSTR* name, LPWSTR* value) override {
    if (at_ >= headers.size()) return E_FAIL;
    *name = TaskString(headers[at_].first);
    *value = TaskString(headers[at_].second);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_HasCurrentHeader(BOOL* has) override {
    *has = at_ < headers.size();
    return S_OK;
  }
  // Advances first and then reports whether an item remains: with three headers the caller reads
  // positions 0, 1 and 2, and the third MoveNext sets `has` to false.
  HRESULT STDMETHODCALLTYPE MoveNext(BOOL* has) override {
    ++at_;
    *has = at_ < headers.size();
    return S_OK;
  }

  // Pairs in the spelling and order the engine would send, possibly repeated or in mixed case.
  std::vector<std::pair<std::string, std::string>> headers;

 private:
  size_t at_ = 0;
};

class FakeHeaders final : public Fake<wv2::ICoreWebView2HttpRequestHeaders> {
 public:
  explicit FakeHeaders(FakeIterator* it) : it_(it) {}
  HRESULT STDMETHODCALLTYPE GetHeader(LPCWSTR, LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetHeaders(LPCWSTR, wv2::ICoreWebView2HttpHeadersCollectionIterator**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Contains(LPCWSTR, BOOL*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetHeader(LPCWSTR, LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RemoveHeader(LPCWSTR) override { return E_NOTIMPL; }
  // Every call hands out the same iterator with one added reference, so a second walk would
  // continue where the first stopped.
  HRESULT STDMETHODCALLTYPE GetIterator(wv2::ICoreWebView2HttpHeadersCollectionIterator** out) override {
    it_->AddRef();
    *out = it_;
    return S_OK;
  }

 private:
  FakeIterator* it_;
};

class FakeRequest final : public Fake<wv2::ICoreWebView2WebResourceRequest> {
 public:
  HRESULT STDMETHODCALLTYPE get_Uri(LPWSTR* uri) override {
    *uri = TaskString(this->uri);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Uri(LPCWSTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Method(LPWSTR* out) override {
    *out = TaskString(method);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Method(LPCWSTR) override { return E_NOTIMPL; }
  // No content gives S_OK with a null stream, which RequestBody reads as no body; otherwise a
  // fresh memory stream whose reference goes to the caller.
  HRESULT STDMETHODCALLTYPE get_Content(IStream** out) override {
    *out = nullptr;
    if (!content) return S_OK;
    ComPtr<IStream> made = MemStream(*content);
    if (!made) return E_FAIL;
    *out = made.Detach();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(wv2::ICoreWebView2HttpRequestHeaders** out) override {
    headers.AddRef();
    *out = &headers;
    return S_OK;
  }

  std::string uri;
  std::string method = "GET";
  // nullopt means the request has no body, which is distinct from an empty body.
  std::optional<std::string> content;
  FakeIterator iterator;
  FakeHeaders headers{&iterator};
};

// Counts Complete calls; the tests expect 0 while the core serves a request and exactly 1 once it
// is answered.
class FakeDeferral final : public Fake<wv2::ICoreWebView2Deferral> {
 public:
  HRESULT STDMETHODCALLTYPE Complete() override {
    ++completed;
    return S_OK;
  }
  int completed = 0;
};

// Records what CreateWebResourceResponse received so tests can inspect the answer; it holds one
// reference on `content`, released by the destructor.
class FakeResponse final : public Fake<wv2::ICoreWebView2WebResourceResponse> {
 public:
  ~FakeResponse() {
    if (content) content->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Content(IStream**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_Content(IStream*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_Headers(wv2::ICoreWebView2HttpResponseHeaders**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_StatusCode(int*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_StatusCode(int) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE get_ReasonPhrase(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE put_ReasonPhrase(LPCWSTR) override { return E_NOTIMPL; }

  IStream* content = nullptr;
  int status = 0;
  std::string reason;
  std::string headers;
};

class FakeEnvironment final : public Fake<wv2::ICoreWebView2Environment> {
 public:
  HRESULT STDMETHODCALLTYPE CreateCoreWebView2Controller(
      HWND, wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler*) override {
    return E_NOTIMPL;
  }
  // Adds a reference to the content and to the new response, so that once the caller's ComPtr lets
  // go the response's count is back to 1.
  HRESULT STDMETHODCALLTYPE CreateWebResourceResponse(IStream* content, int status, LPCWSTR reason, LPCWSTR headers,
                                                      wv2::ICoreWebView2WebResourceResponse** out) override {
    FakeResponse& made = responses.emplace_back();
    content->AddRef();
    made.content = content;
    made.status = status;
    made.reason = Wstr(reason);
    made.headers = Wstr(headers);
    made.AddRef();
    *out = &made;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_BrowserVersionString(LPWSTR*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE add_NewBrowserVersionAvailable(wv2::ICoreWebView2NewBrowserVersionAvailableEventHandler*,
                                                           wv2::EventRegistrationToken*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE remove_NewBrowserVersionAvailable(wv2::EventRegistrationToken) override {
    return E_NOTIMPL;
  }

  // A deque keeps earlier responses at fixed addresses as new ones are added, so pointers given
  // out stay valid.
  std::deque<FakeResponse> responses;
};

class FakeArgs final : public Fake<wv2::ICoreWebView2WebResourceRequestedEventArgs> {
 public:
  ~FakeArgs() {
    if (response) response->Release();
  }
  HRESULT STDMETHODCALLTYPE get_Request(wv2::ICoreWebView2WebResourceRequest** out) override {
    request.AddRef();
    *out = &request;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_Response(wv2::ICoreWebView2WebResourceResponse**) override { return E_NOTIMPL; }
  // Adds a reference to the new response before releasing the old one, so setting the same
  // response twice cannot drop it to zero.
  HRESULT STDMETHODCALLTYPE put_Response(wv2::ICoreWebView2WebResourceResponse* value) override {
    value->AddRef();
    if (response) response->Release();
    response = static_cast<FakeResponse*>(value);
    return S_OK;
  }
  // deferrals stays 0 when a request is answered at once or left to the engine.
  HRESULT STDMETHODCALLTYPE GetDeferral(wv2::ICoreWebView2Deferral** out) override {
    ++deferrals;
    deferral.AddRef();
    *out = &deferral;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_ResourceContext(wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT* out) override {
    *out = context;
    return S_OK;
  }

  FakeRequest request;
  FakeDeferral deferral;
  FakeResponse* response = nullptr;
  int deferrals = 0;
  // Script by default, so a test that does not set the context avoids both the HTML path for
  // documents and the media range clamp.
  wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT context = wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_SCRIPT;
};

class RequestHandler final : public platform::BaseWindowHandler {
 public:
  // Keeps each request so the test can answer it later through its Responder.
  void SchemeRequest(platform::SchemeRequest request) override { requests.push_back(std::move(request)); }
  std::vector<platform::SchemeRequest> requests;
};

class FakeHost final : public SchemeHost {
 public:
  bool SchemeWindowClosed() override { return false; }
  platform::WindowHandler* SchemeHandler() override { return &handler; }
  // `schemes` stands for the window's in-flight set; it is empty again once a response is
  // finished.
  void AddSchemeResponse(std::shared_ptr<SchemeResponse> response) override { schemes.push_back(std::move(response)); }
  void RemoveSchemeResponse(SchemeResponse* response) override {
    std::erase_if(schemes, [&](const auto& r) { return r.get() == response; });
  }
  // The pipe's writer posts from the serving thread, so the queue is guarded by `mu`; posting
  // always succeeds.
  std::function<bool(Task)> SchemePoster() override {
    return [this](Task task) {
      std::lock_guard lock(mu);
      posted.push_back(std::move(task));
      return true;
    };
  }
  wv2::ICoreWebView2Environment* SchemeEnvironment() override { return &environment; }
  const std::string* SchemeHtmlFor(const std::string& web_url) override {
    auto it = html.find(web_url);
    return it == html.end() ? nullptr : &it->second;
  }
  // Only the exact name "wisp" is an app scheme, so "other.localhost" is left to the engine.
  bool IsWindowScheme(std::string_view name) override { return name == "wisp"; }

  // Spins until one task is queued, runs exactly that task and returns; it never returns if
  // nothing is ever posted.
  void RunPosted() {
    for (;;) {
      Task task;
      {
        std::lock_guard lock(mu);
        if (!posted.empty()) {
          task = std::move(posted.front());
          posted.pop_front();
        }
      }
      if (task) return task();
      std::this_thread::yield();
    }
  }

  RequestHandler handler;
  FakeEnvironment environment;
  std::map<std::string, std::string> html;
  std::vector<std::shared_ptr<SchemeResponse>> schemes;
  std::mutex mu;
  std::deque<Task> posted;
};

// Reads `stream` to its end on a thread of its own (never the UI thread).
std::string ReadAll(IStream* stream, HRESULT* last) {
  std::string out;
  // The thread is joined at once, so the caller waits; reading stops at the first result other
  // than S_OK, which is left in *last.
  std::thread reader([&] {
    char buf[64 * 1024];
    for (;;) {
      ULONG n = 0;
      *last = stream->Read(buf, sizeof buf, &n);
      out.append(buf, n);
      if (*last != S_OK) return;
    }
  });
  reader.join();
  return out;
}

// Reads until the first failed Read, so "payload" comes back in pieces of 3, 3 and 1 bytes.
std::string ReadBody(platform::BodyReader& body) {
  std::string out;
  char buf[3];  // several reads
  for (;;) {
    auto n = body.Read(buf);
    if (!n.ok()) return out;
    out.append(buf, *n);
  }
}

TEST(SchemeRequest, AppRequestIsDeferredServedAndAnsweredWhole) {
  FakeHost host;
  FakeArgs args;
  args.request.uri = "http://wisp.localhost/api/save?x=1";
  args.request.method = "POST";
  args.request.content = "payload";
  args.request.iterator.headers = {{"accept", "a"}, {"X-CUSTOM-thing", "1"}, {"ACCEPT", "b"}};
  HandleWebResourceRequested(host, &args);

  ASSERT_EQ(host.handler.requests.size(), 1u);
  platform::SchemeRequest& request = host.handler.requests[0];
  EXPECT_EQ(request.URL, "wisp://localhost/api/save?x=1");
  EXPECT_EQ(request.Method, "POST");
  EXPECT_EQ(request.Header, (platform::Header{{"Accept", {"a", "b"}}, {"X-Custom-Thing", {"1"}}}));
  ASSERT_TRUE(request.Body);
  EXPECT_EQ(ReadBody(*request.Body), "payload");
  EXPECT_EQ(args.deferrals, 1);
  EXPECT_EQ(args.deferral.completed, 0);
  EXPECT_EQ(args.refs, 2u);  // held while the core serves it
  EXPECT_EQ(host.schemes.size(), 1u);

  // Respond only records the status and headers; the two-byte body stays buffered, so Finish sends
  // the whole answer.
  request.Responder->Respond(201, {{"Content-Type", {"application/json"}}});
  ASSERT_TRUE(dynamic_cast<platform::SchemeBodyWriter&>(*request.Responder).WriteBody("{}").ok());
  request.Responder->Finish();

  // Finish completed the deferral once and the engine released args, deferral and environment,
  // bringing each count back to 1.
  EXPECT_EQ(args.deferral.completed, 1);
  EXPECT_EQ(args.deferral.refs, 1u);
  EXPECT_EQ(args.refs, 1u);
  EXPECT_EQ(host.environment.refs, 1u);
  ASSERT_NE(args.response, nullptr);
  EXPECT_EQ(args.response->status, 201);
  EXPECT_EQ(args.response->reason, "Created");
  EXPECT_EQ(args.response->headers, "Content-Type: application/json\r\n");
  // Starts as a failure so that a read that never ran cannot look like success.
  HRESULT last = E_FAIL;
  EXPECT_EQ(ReadAll(args.response->content, &last), "{}");
  EXPECT_TRUE(request.Context->Done());
  EXPECT_TRUE(host.schemes.empty());
}

TEST(SchemeRequest, LargeBodyReachesTheEngineAsABodyStream) {
  // Counting live streams before the test shows that exactly one is created and then freed.
  const size_t before = LiveBodyStreams();
  FakeHost host;
  FakeArgs args;
  args.request.uri = "http://wisp.localhost/big.bin";
  HandleWebResourceRequested(host, &args);
  ASSERT_EQ(host.handler.requests.size(), 1u);
  auto responder = host.handler.requests[0].Responder;
  auto* writer = dynamic_cast<platform::SchemeBodyWriter*>(responder.get());
  const size_t chunks = 6;
  // The Content-Length is passed to the stream as its size, which Stat reports below.
  responder->Respond(200, {{"Content-Length", {std::to_string(chunks * kChunk)}}});
  // The writes run off the test thread, so the test thread stays free to run the posted hand-over
  // and to drive the read.
  std::thread serving([&] {
    for (size_t i = 0; i < chunks; ++i) ASSERT_TRUE(writer->WriteBody(std::string(kChunk, 'z')).ok());
  });
  // The posted hand-over gives the engine a body stream with AnswerStream and completes the
  // deferral before any Finish.
  host.RunPosted();  // the hand-over
  ASSERT_NE(args.response, nullptr);
  EXPECT_EQ(args.deferral.completed, 1);
  EXPECT_EQ(args.refs, 1u);
  IStream* body = args.response->content;
  STATSTG stat;
  ASSERT_EQ(body->Stat(&stat, STATFLAG_NONAME), S_OK);
  EXPECT_EQ(stat.cbSize.QuadPart, chunks * kChunk);
  EXPECT_EQ(LiveBodyStreams(), before + 1);

  std::thread finisher([&] {
    serving.join();
    // Finish belongs to the UI thread; here the test thread reads meanwhile,
    // so the posted finish runs once the writes are done.
    host.SchemePoster()([&] { responder->Finish(); });
  });
  HRESULT last = E_FAIL;
  std::string got;
  std::thread reader([&] {
    char buf[64 * 1024];
    for (;;) {
      ULONG n = 0;
      last = body->Read(buf, sizeof buf, &n);
      got.append(buf, n);
      if (last != S_OK) return;
    }
  });
  // Once finisher is joined the Finish is queued, and RunPosted runs it on the test thread, which
  // acts as the UI thread; the reader then reaches the end.
  finisher.join();
  host.RunPosted();
  reader.join();
  // S_FALSE marks the end after all 1,572,864 bytes.
  EXPECT_EQ(last, S_FALSE);
  EXPECT_EQ(got, std::string(chunks * kChunk, 'z'));
  EXPECT_FALSE(host.handler.requests[0].Context->Done());  // the engine still holds the stream
  // The engine lets go of the response and with it the stream.
  args.response->content = nullptr;
  // This Release stands for the reference the response held; the stream count dropping back shows
  // it was the last one, and freeing the stream cancels the context.
  body->Release();
  EXPECT_EQ(LiveBodyStreams(), before);
  EXPECT_TRUE(host.handler.requests[0].Context->Done());
}

// The range header arrives as "range", is canonicalized to "Range" and is then clamped: the open
// "bytes=0-" ends at 4194303.
TEST(SchemeRequest, MediaOpenRangeIsClamped) {
  FakeHost host;
  FakeArgs args;
  args.context = wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA;
  args.request.uri = "http://wisp.localhost/movie.mp4";
  args.request.iterator.headers = {{"range", "bytes=0-"}};
  HandleWebResourceRequested(host, &args);
  ASSERT_EQ(host.handler.requests.size(), 1u);
  EXPECT_EQ(host.handler.requests[0].Header.at("Range"), std::vector<std::string>{"bytes=0-4194303"});
  // Finishing completes the deferral, so nothing is left waiting when the test ends.
  host.handler.requests[0].Responder->Finish();
}

TEST(SchemeRequest, OtherURLsAreLeftToTheEngine) {
  // These are another scheme, a host outside the window's schemes and the right host with a port;
  // none of them is deferred or answered.
  for (const char* uri : {"https://example.com/", "http://other.localhost/a", "http://wisp.localhost:8080/a"}) {
    FakeHost host;
    FakeArgs args;
    args.request.uri = uri;
    HandleWebResourceRequested(host, &args);
    EXPECT_TRUE(host.handler.requests.empty()) << uri;
    EXPECT_EQ(args.deferrals, 0) << uri;
    EXPECT_EQ(args.response, nullptr) << uri;
  }
}

// A document load of HTML placed at its URL is answered at once with status 200 and an HTML
// content type, without deferral and without reaching the handler.
TEST(SchemeRequest, HTMLForADocumentIsAnsweredAtOnce) {
  FakeHost host;
  host.html["http://wisp.localhost/page"] = "<p>hi</p>";
  FakeArgs document;
  document.context = wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;
  document.request.uri = "http://wisp.localhost/page";
  HandleWebResourceRequested(host, &document);
  EXPECT_TRUE(host.handler.requests.empty());
  EXPECT_EQ(document.deferrals, 0);
  ASSERT_NE(document.response, nullptr);
  EXPECT_EQ(document.response->status, 200);
  EXPECT_EQ(document.response->headers, "Content-Type: text/html; charset=utf-8\r\n");
  HRESULT last = E_FAIL;
  EXPECT_EQ(ReadAll(document.response->content, &last), "<p>hi</p>");

  // Only a document load gets the HTML; a script at that URL is served.
  FakeArgs script;
  // With the default script context the same URL goes through the handler, and Finish completes
  // its deferral.
  script.request.uri = "http://wisp.localhost/page";
  HandleWebResourceRequested(host, &script);
  ASSERT_EQ(host.handler.requests.size(), 1u);
  host.handler.requests[0].Responder->Finish();
  EXPECT_EQ(script.deferral.completed, 1);
}

}  // namespace
}  // namespace wisp::windows
