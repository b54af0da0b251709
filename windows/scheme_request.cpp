#include "windows/scheme_request.h"

#include "windows/com.h"  // first: <windows.h>, without its clashing macros

#include <cstdio>
#include <utility>

#include "base/ui_queue.h"
#include "schemehost/url_mapping.h"
#include "schemestream/clamp_range.h"
#include "windows/backend_impl.h"
#include "windows/body_stream.h"
#include "windows/scheme_headers.h"
#include "windows/webview2_api.h"

namespace wisp::windows {

namespace {

void LogFailure(const Error& err) { std::fprintf(stderr, "%s\n", err.Text().c_str()); }

// Gives the engine `content` as the response of `args`: a web resource
// response made by `environment` with the status, its reason phrase and the
// header text. The response holds its own reference to `content`.
void Respond(wv2::ICoreWebView2Environment* environment, wv2::ICoreWebView2WebResourceRequestedEventArgs* args,
             ComPtr<IStream> content, int64_t status, const platform::Header& header) {
  ComPtr<wv2::ICoreWebView2WebResourceResponse> response;
  HRESULT hr = environment->CreateWebResourceResponse(content.Get(), static_cast<int>(status),
                                                      U16(ReasonPhrase(status)).c_str(),
                                                      U16(HeaderText(header)).c_str(), response.Put());
  if (Failed(hr)) {
    LogFailure(HresultError("ICoreWebView2Environment::CreateWebResourceResponse", hr));
    return;
  }
  hr = args->put_Response(response.Get());
  if (Failed(hr)) LogFailure(HresultError("ICoreWebView2WebResourceRequestedEventArgs::put_Response", hr));
}

// The deferred request of one response: the event's arguments and deferral,
// and the environment that makes the answer. Released exactly once, when the
// engine is answered.
class WebViewEngine final : public SchemeEngine {
 public:
  // Adds references to `environment` and `args`, takes over `deferral`'s.
  WebViewEngine(wv2::ICoreWebView2Environment* environment, wv2::ICoreWebView2WebResourceRequestedEventArgs* args,
                wv2::ICoreWebView2Deferral* deferral)
      : environment_(ComPtr<wv2::ICoreWebView2Environment>::Share(environment)),
        args_(ComPtr<wv2::ICoreWebView2WebResourceRequestedEventArgs>::Share(args)),
        deferral_(ComPtr<wv2::ICoreWebView2Deferral>::Adopt(deferral)) {}
  ~WebViewEngine() override { Complete(); }

  void AnswerNothing() override { Complete(); }

  void AnswerWhole(int64_t status, const platform::Header& header, std::string body) override {
    ComPtr<IStream> content = MemStream(body);
    if (!content) {
      LogFailure(Error("wisp: cannot make a memory stream for a scheme response"));
    } else {
      Respond(environment_.Get(), args_.Get(), std::move(content), status, header);
    }
    Complete();
  }

  void AnswerStream(int64_t status, const platform::Header& header, std::shared_ptr<Pipe> pipe, int64_t size,
                    CancelFunc cancel) override {
    Result<IStream*> content = NewBodyStream(std::move(pipe), size, std::move(cancel));
    if (!content.ok()) {
      LogFailure(content.Err());  // the pipe is released: the writer stops
    } else {
      Respond(environment_.Get(), args_.Get(), ComPtr<IStream>::Adopt(*content), status, header);
    }
    Complete();
  }

 private:
  void Complete() {
    if (!deferral_) return;
    if (HRESULT hr = deferral_->Complete(); Failed(hr)) {
      LogFailure(HresultError("ICoreWebView2Deferral::Complete", hr));
    }
    deferral_.Reset();
    args_.Reset();
    environment_.Reset();
  }

  ComPtr<wv2::ICoreWebView2Environment> environment_;
  ComPtr<wv2::ICoreWebView2WebResourceRequestedEventArgs> args_;
  ComPtr<wv2::ICoreWebView2Deferral> deferral_;
};

// The request's headers by canonical name, repeated names in one list.
platform::Header RequestHeaders(wv2::ICoreWebView2WebResourceRequest* request) {
  platform::Header header;
  wv2::ICoreWebView2HttpRequestHeaders* headers = nullptr;
  if (Failed(request->get_Headers(&headers)) || !headers) return header;
  wv2::ICoreWebView2HttpHeadersCollectionIterator* it = nullptr;
  if (!Failed(headers->GetIterator(&it)) && it) {
    BOOL has = FALSE;
    for (HRESULT hr = it->get_HasCurrentHeader(&has); !Failed(hr) && has; hr = it->MoveNext(&has)) {
      LPWSTR name = nullptr;
      LPWSTR value = nullptr;
      if (Failed(it->GetCurrentHeader(&name, &value))) break;
      std::string n = TakeWstr(name);
      AddHeader(header, n, TakeWstr(value));
    }
    it->Release();
  }
  headers->Release();
  return header;
}

// The request's content read whole, or none when it has none.
std::shared_ptr<platform::BodyReader> RequestBody(wv2::ICoreWebView2WebResourceRequest* request) {
  ComPtr<IStream> content;
  if (Failed(request->get_Content(content.Put())) || !content) return nullptr;
  return std::make_shared<platform::BufferBody>(ReadStream(content.Get()));  // in 64 KiB reads
}

}  // namespace

void HandleWebResourceRequested(SchemeHost& host, wv2::ICoreWebView2WebResourceRequestedEventArgs* args) {
  WISP_DCHECK_ON_UI_THREAD(WinBackend::Current());
  wv2::ICoreWebView2Environment* environment = host.SchemeEnvironment();
  if (!args || !environment) return;
  ComPtr<wv2::ICoreWebView2WebResourceRequest> request;
  if (Failed(args->get_Request(request.Put())) || !request) return;

  LPWSTR uri_text = nullptr;
  if (Failed(request->get_Uri(&uri_text))) return;
  const std::string uri = TakeWstr(uri_text);
  auto context = wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL;
  args->get_ResourceContext(&context);
  const bool document = context == wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_DOCUMENT;

  // HTML that LoadHTML placed at this URL: the document is answered at once.
  if (document) {
    if (const std::string* html = host.SchemeHtmlFor(uri)) {
      if (ComPtr<IStream> content = MemStream(*html)) {
        Respond(environment, args, std::move(content), 200, {{"Content-Type", {"text/html; charset=utf-8"}}});
      } else {
        LogFailure(Error("wisp: cannot make a memory stream for a scheme response"));
      }
      return;
    }
  }

  const std::string url = AppURLOf(uri, kWebScheme, [&](std::string_view name) { return host.IsWindowScheme(name); });
  if (url == uri) return;  // not an app scheme: the engine proceeds on its own

  platform::SchemeRequest out;
  LPWSTR method = nullptr;
  out.Method = !Failed(request->get_Method(&method)) ? TakeWstr(method) : std::string();
  if (out.Method.empty()) out.Method = "GET";
  out.URL = url;
  out.Header = RequestHeaders(request.Get());
  out.Body = RequestBody(request.Get());
  if (context == wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_MEDIA) {
    // An open range from a media element would make the handler produce the
    // rest of a large file at once.
    if (auto range = out.Header.find("Range"); range != out.Header.end()) {
      for (std::string& value : range->second) value = ClampRange(value, kMediaRangeWindow);
    }
  }

  wv2::ICoreWebView2Deferral* deferral = nullptr;
  if (Failed(args->GetDeferral(&deferral)) || !deferral) return;  // the engine proceeds on its own

  auto [request_context, cancel] = Context::WithCancel(Context::Background());
  auto response = SchemeResponse::Create(&host, std::make_unique<WebViewEngine>(environment, args, deferral), url,
                                         document, cancel);
  host.AddSchemeResponse(response);
  out.Context = request_context;
  out.Responder = response;
  if (platform::WindowHandler* handler = host.SchemeHandler()) {
    handler->SchemeRequest(std::move(out));
  } else {
    response->Abort(WindowDestroyedError());
  }
}

}  // namespace wisp::windows
