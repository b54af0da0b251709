// Page operations: each runs on the UI thread against the window's native page.

#include "core/window/page.h"

#include <cmath>

#include "base/json.h"
#include "core/app/args.h"
#include "core/bridge/codec.h"
#include "core/bridge/page_scripts.h"
#include "core/scheme/frontend.h"
#include "core/app/paths.h"
#include "core/window/window_internal.h"

namespace wisp {

std::string LoadErrorText(const LoadError& e) {
  return "wisp: failed to load " + e.URL + ": " + e.Description + " (" + std::to_string(e.Code) + ")";
}

Status Page::LoadURL(const std::string& url) {
  std::string resolved = WISP_TRY(ResolveURL(url));
  return DoPageStatus(w_, [&](wisp::Window& w, platform::Window& n) -> Status {
    w.ForgetHTML();
    w.CountLoad();
    n.LoadURL(resolved);
    return {};
  });
}

Status Page::LoadFile(const std::string& path) {
  std::string exe_dir = TextOf(PathOf(ExecutablePath()).parent_path());
  std::string file = WISP_TRY(ResolvePageFile(path, exe_dir));
  std::string dir = TextOf(PathOf(file).parent_path());
  return DoPageStatus(w_, [&](wisp::Window& w, platform::Window& n) -> Status {
    w.ForgetHTML();
    w.CountLoad();
    n.LoadFile(file, dir);
    return {};
  });
}

void Page::LoadHTML(const std::string& html, const std::string& base_url) {
  DoPage(w_, [&](wisp::Window& w, platform::Window& n) {
    w.RememberHTML(html, base_url);
    w.CountLoad();
    n.LoadHTML(html, base_url);
  });
}

void Page::Reload() {
  DoPage(w_, [](wisp::Window& w, platform::Window& n) {
    w.CountLoad();
    n.Reload(false);
  });
}
void Page::ReloadIgnoringCache() {
  DoPage(w_, [](wisp::Window& w, platform::Window& n) {
    w.CountLoad();
    n.Reload(true);
  });
}
void Page::Stop() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.StopLoading(); });
}
void Page::GoBack() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.GoBack(); });
}
void Page::GoForward() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.GoForward(); });
}
void Page::Print() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.Print(); });
}
void Page::OpenDevTools() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.OpenDevTools(); });
}
void Page::CloseDevTools() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.CloseDevTools(); });
}
void Page::ToggleDevTools() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.IsDevToolsOpened() ? n.CloseDevTools() : n.OpenDevTools(); });
}
void Page::TogglePictureInPicture() {
  DoPage(w_, [](wisp::Window&, platform::Window& n) { n.TogglePictureInPicture(); });
}

bool Page::CanGoBack() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.CanGoBack(); });
}
bool Page::CanGoForward() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.CanGoForward(); });
}
std::string Page::URL() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.URL(); });
}
bool Page::IsLoading() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.IsLoading(); });
}
double Page::ZoomFactor() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.Zoom(); });
}
std::string Page::UserAgent() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.UserAgent(); });
}
int64_t Page::ProcessID() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.ProcessID(); });
}
int64_t Page::GPUProcessID() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.GPUProcessID(); });
}
bool Page::IsDevToolsOpened() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.IsDevToolsOpened(); });
}
bool Page::IsAudible() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.IsAudible(); });
}
bool Page::IsAudioMuted() {
  return WithPage(w_, [](wisp::Window&, platform::Window& n) { return n.IsAudioMuted(); });
}

bool Page::IsPictureInPictureActive() {
  auto r = AwaitNative<bool>(w_, [](platform::Window& n, std::function<void(Result<bool>)> done) {
    n.PictureInPictureActive([done](bool on) { done(on); });
  });
  return r.ok() && r.Value();
}

void Page::SetZoomFactor(double zoom) {
  if (!(zoom > 0)) return;
  DoPage(w_, [zoom](wisp::Window& w, platform::Window& n) {
    n.SetZoom(zoom);
    w.ZoomChangedNow(zoom);
  });
}
void Page::SetUserAgent(const std::string& user_agent) {
  DoPage(w_, [&](wisp::Window&, platform::Window& n) { n.SetUserAgent(user_agent); });
}
void Page::SetAudioMuted(bool muted) {
  DoPage(w_, [muted](wisp::Window&, platform::Window& n) { n.SetAudioMuted(muted); });
}
void Page::SetCaptureState(platform::CaptureKind kind, platform::CaptureState state) {
  if (kind < 0 || kind >= platform::kCaptureKinds) return;
  DoPage(w_, [=](wisp::Window&, platform::Window& n) { n.SetCaptureState(kind, state); });
}
platform::CaptureState Page::CaptureState(platform::CaptureKind kind) {
  if (kind < 0 || kind >= platform::kCaptureKinds) return 0;
  return WithPage(w_, [kind](wisp::Window&, platform::Window& n) { return n.CaptureState(kind); });
}

Result<std::string> Page::EvalJSON(const std::string& script) { return EvalJSONContext(nullptr, script); }

Result<std::string> Page::EvalJSONContext(const ContextPtr& ctx, const std::string& script) {
  auto w = w_.lock();
  if (!w || w->IsDestroyed()) return WindowDestroyedError();
  if (w->IsContentWindow()) return ShowsContentError();
  auto bridge = w->BridgeOf();
  if (!bridge) return WindowDestroyedError();
  return bridge->Eval(ctx, script);
}

void Page::SetEvalTimeout(std::chrono::nanoseconds timeout) {
  auto w = w_.lock();
  if (!w) return;
  if (auto bridge = w->BridgeOf()) bridge->SetEvalTimeout(timeout);
}

Result<platform::Bytes> Page::CapturePage() {
  return AwaitNative<platform::Bytes>(w_, [](platform::Window& n, std::function<void(Result<platform::Bytes>)> done) {
    n.CapturePage([done](platform::Bytes png, std::optional<Error> err) {
      if (err) {
        done(std::move(*err));
      } else {
        done(std::move(png));
      }
    });
  });
}

Result<platform::Bytes> Page::PrintToPDF(const PDFOptions& options) {
  platform::PDFOptions o;
  o.Landscape = options.Landscape;
  o.Background = options.Background;
  o.PageWidth = options.PageSize.Width;
  o.PageHeight = options.PageSize.Height;
  if (o.PageWidth <= 0 || o.PageHeight <= 0) {
    o.PageWidth = 8.5;
    o.PageHeight = 11;
  }
  PDFMargins m = options.Margins.value_or(PDFMargins{0.4, 0.4, 0.4, 0.4});
  o.MarginTop = m.Top;
  o.MarginRight = m.Right;
  o.MarginBottom = m.Bottom;
  o.MarginLeft = m.Left;
  return AwaitNative<platform::Bytes>(w_, [o](platform::Window& n, std::function<void(Result<platform::Bytes>)> done) {
    n.PrintToPDF(o, [done](platform::Bytes pdf, std::optional<Error> err) {
      if (err) {
        done(std::move(*err));
      } else {
        done(std::move(pdf));
      }
    });
  });
}

Result<platform::Bytes> Page::SessionState() {
  return DoPageStatus(w_, [](wisp::Window&, platform::Window& n) -> Result<platform::Bytes> {
    return EncodeSessionBlob({PlatformOfBackend(App().Backend().Name()), n.URL(), n.SessionState()});
  });
}

Result<FindResult> Page::FindInPage(const std::string& text, const FindOptions& options) {
  return FindInPageContext(nullptr, text, options);
}

Result<FindResult> Page::FindInPageContext(const ContextPtr& ctx, const std::string& text,
                                           const FindOptions& options) {
  auto value = EvalJSONContext(ctx, FindScript(text, options.MatchCase, options.Backward, options.FindNext));
  if (!value.ok()) return Errorf("wisp: finding in the page: {}", value.Err());
  FindResult result;
  if (value.Value().empty()) return result;
  auto parsed = json::Parse(value.Value());
  if (!parsed.ok()) return Errorf("wisp: finding in the page: {}", parsed.Err());
  if (parsed->is_object()) {
    // The page's numbers are checked before they become integers: converting a
    // double outside int64's range is undefined, and a page can answer 1e300.
    for (auto [name, field] : {std::pair{"matches", &result.Matches}, std::pair{"active", &result.Active}}) {
      const auto* v = json::Member(*parsed, name);
      if (!v || !v->is_number()) continue;
      if (v->is_number_unsigned() ? v->get<uint64_t>() <= uint64_t(INT64_MAX) : v->is_number_integer()) {
        *field = v->get<int64_t>();
      } else if (internal::FitsInteger<int64_t>(v->get<double>())) {
        *field = static_cast<int64_t>(v->get<double>());
      } else {
        return Errorf("wisp: finding in the page: {} is not a count", v->dump());
      }
    }
  }
  return result;
}

void Page::StopFindInPage() {
  auto w = w_.lock();
  if (!w) return;
  App().Loop().Post([w] {
    auto native = w->NativeOrNull();
    if (native && !w->IsContentWindow()) native->Eval("window.__wisp && window.__wisp.stopFind()");
  });
}

void Page::SetContentRules(const std::vector<std::shared_ptr<const void>>& rules) {
  DoPage(w_, [&](wisp::Window&, platform::Window& n) { n.SetContentRules(rules); });
}

std::pair<platform::Color, bool> Page::ThemeColor() {
  auto w = w_.lock();
  if (!w) return {};
  return App().Loop().OnMainValue([&] { return w->ThemeColorNow(); });
}

void Page::SetWindowOpenHandler(WindowOpenHandler fn) {
  if (auto w = w_.lock()) w->SetHandler(&wisp::Window::open_handler_, std::move(fn));
}
void Page::SetPermissionHandler(PermissionHandler fn) {
  if (auto w = w_.lock()) w->SetHandler(&wisp::Window::permission_handler_, std::move(fn));
}
void Page::SetAuthHandler(AuthHandler fn) {
  if (auto w = w_.lock()) w->SetHandler(&wisp::Window::auth_handler_, std::move(fn));
}
void Page::SetCertificateErrorHandler(CertificateErrorHandler fn) {
  if (auto w = w_.lock()) w->SetHandler(&wisp::Window::certificate_handler_, std::move(fn));
}
void Page::SetClientCertificateHandler(ClientCertificateHandler fn) {
  if (auto w = w_.lock()) w->SetHandler(&wisp::Window::client_cert_handler_, std::move(fn));
}

#define WISP_PAGE_EVENT(Name, list, Fn)            \
  Remover Page::Name(Fn fn) {                      \
    auto w = w_.lock();                            \
    if (!w) return [] {};                          \
    return w->list.Add(std::move(fn));             \
  }

WISP_PAGE_EVENT(OnPageTitleUpdated, on_page_title_updated_, std::function<void(TitleEvent&)>)
WISP_PAGE_EVENT(OnWillNavigate, on_will_navigate_, std::function<void(NavigateEvent&)>)
WISP_PAGE_EVENT(OnDidNavigate, on_did_navigate_, std::function<void(const std::string&)>)
WISP_PAGE_EVENT(OnDOMReady, on_dom_ready_, std::function<void()>)
WISP_PAGE_EVENT(OnDidFinishLoad, on_did_finish_load_, std::function<void()>)
WISP_PAGE_EVENT(OnDidFailLoad, on_did_fail_load_, std::function<void(const LoadError&)>)
WISP_PAGE_EVENT(OnRenderProcessGone, on_render_gone_, std::function<void(const std::string&)>)
WISP_PAGE_EVENT(OnWillDownload, on_will_download_, std::function<void(DownloadEvent&)>)
WISP_PAGE_EVENT(OnDownloadDone, on_download_done_, std::function<void(const Download&)>)
WISP_PAGE_EVENT(OnThemeColorChanged, on_theme_color_changed_, std::function<void(platform::Color, bool)>)
WISP_PAGE_EVENT(OnAudibleChanged, on_audible_changed_, std::function<void(bool)>)
using CaptureFn = std::function<void(platform::CaptureKind, platform::CaptureState)>;
WISP_PAGE_EVENT(OnCaptureStateChanged, on_capture_state_changed_, CaptureFn)

#undef WISP_PAGE_EVENT

}  // namespace wisp
