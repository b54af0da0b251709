// Page operations: each runs on the UI thread against the window's native page.

#include "core/window/page.h"

#include <cmath>

#include "base/json.h"
#include "core/app/args.h"
#include "core/bridge/codec.h"
#include "core/bridge/page_scripts.h"
#include "core/scheme/frontend.h"
#include "core/app/paths.h"
#include "core/window/page_state.h"
#include "core/window/window_internal.h"

namespace wisp {

// The page holds its window weakly and owns its PageState for its whole life; state_ is const and
// set here, so every member may dereference it even after the window is gone.
Page::Page(std::weak_ptr<wisp::Window> window) : w_(std::move(window)), state_(std::make_unique<PageState>()) {}
Page::~Page() = default;

// For URL "a.html", Description "not found" and Code -6 it gives "wisp: failed to load a.html: not
// found (-6)".
std::string LoadErrorText(const LoadError& e) {
  return "wisp: failed to load " + e.URL + ": " + e.Description + " (" + std::to_string(e.Code) + ")";
}

Status Page::LoadURL(const std::string& url) {
  // The URL is resolved on the caller's thread before any UI-thread step, so a failed resolution
  // leaves the shown document untouched.
  std::string resolved = WISP_TRY(ResolveURL(url));
  return DoPageStatus(w_, [&](wisp::Window&, platform::Window& n) -> Status {
    // Clearing html tells WillNavigate and NavigationCommitted that no LoadHTML document is being
    // shown any more, so a later reload goes to the engine as is.
    state_->html.reset();
    ++state_->loads;
    n.LoadURL(resolved);
    return {};
  });
}

Status Page::LoadFile(const std::string& path) {
  // Relative paths are tried against the executable's folder among others (ResolvePageFile); the
  // resolved file's own folder is passed along with it.
  std::string exe_dir = TextOf(PathOf(ExecutablePath()).parent_path());
  std::string file = WISP_TRY(ResolvePageFile(path, exe_dir));
  std::string dir = TextOf(PathOf(file).parent_path());
  return DoPageStatus(w_, [&](wisp::Window&, platform::Window& n) -> Status {
    state_->html.reset();
    ++state_->loads;
    n.LoadFile(file, dir);
    return {};
  });
}

void Page::LoadHTML(const std::string& html, const std::string& base_url) {
  DoPage(w_, [&](wisp::Window&, platform::Window& n) {
    // shown starts false. NavigationCommitted sets it when the committed URL matches base_url, or
    // about:blank when base_url is empty, ignoring any fragment and one trailing slash. From then
    // on WillNavigate answers a reload by loading this HTML again.
    state_->html = PageState::HTMLDocument{html, base_url, false};
    ++state_->loads;
    n.LoadHTML(html, base_url);
  });
}

void Page::Reload() {
  DoPage(w_, [this](wisp::Window&, platform::Window& n) {
    // Reload keeps html as it is, so a reload of a shown LoadHTML document reaches WillNavigate's
    // replay instead of the engine's own reload.
    ++state_->loads;
    n.Reload(false);
  });
}
void Page::ReloadIgnoringCache() {
  DoPage(w_, [this](wisp::Window&, platform::Window& n) {
    ++state_->loads;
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
  // The open state is read and flipped within one UI-thread step.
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
  // Any failure of the wait, such as a destroyed window, reads as false.
  auto r = AwaitNative<bool>(w_, [](platform::Window& n, std::function<void(Result<bool>)> done) {
    n.PictureInPictureActive([done](bool on) { done(on); });
  });
  return r.ok() && r.Value();
}

void Page::SetZoomFactor(double zoom) {
  // The negated test also rejects NaN; after the engine takes the zoom, zoom_set, when set, hears
  // the new factor.
  if (!(zoom > 0)) return;
  DoPage(w_, [this, zoom](wisp::Window&, platform::Window& n) {
    n.SetZoom(zoom);
    if (state_->zoom_set) state_->zoom_set(zoom);
  });
}
void Page::SetUserAgent(const std::string& user_agent) {
  DoPage(w_, [&](wisp::Window&, platform::Window& n) { n.SetUserAgent(user_agent); });
}
void Page::SetAudioMuted(bool muted) {
  DoPage(w_, [muted](wisp::Window&, platform::Window& n) { n.SetAudioMuted(muted); });
}
void Page::SetCaptureState(platform::CaptureKind kind, platform::CaptureState state) {
  // Out-of-range kinds are dropped before anything is posted; CaptureState answers 0 for them.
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
  // Checks run in order: a gone or destroyed window, then a window showing native content, then a
  // missing bridge, which also reads as destroyed.
  if (!w || w->IsDestroyed()) return WindowDestroyedError();
  if (w->IsContentWindow()) return ShowsContentError();
  auto bridge = w->BridgeOf();
  if (!bridge) return WindowDestroyedError();
  return bridge->Eval(ctx, script);
}

void Page::SetEvalTimeout(std::chrono::nanoseconds timeout) {
  auto w = w_.lock();
  if (!w) return;
  // With no window or no bridge the timeout is dropped, not kept for later.
  if (auto bridge = w->BridgeOf()) bridge->SetEvalTimeout(timeout);
}

Result<platform::Bytes> Page::CapturePage() {
  return AwaitNative<platform::Bytes>(w_, [](platform::Window& n, std::function<void(Result<platform::Bytes>)> done) {
    // An error wins over any bytes delivered with it; otherwise the PNG bytes are the result.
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
  // Both sides are replaced together: width 8 with height 0 gives 8.5 by 11 inches, US Letter.
  // Missing margins become 0.4 inch on every side.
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
    // Built on the UI thread from the platform part of the backend name, the current URL and the
    // engine's own session bytes; DecodeSessionBlob reads it back.
    return EncodeSessionBlob({PlatformOfBackend(App().Backend().Name()), n.URL(), n.SessionState()});
  });
}

Result<FindResult> Page::FindInPage(const std::string& text, const FindOptions& options) {
  return FindInPageContext(nullptr, text, options);
}

Result<FindResult> Page::FindInPageContext(const ContextPtr& ctx, const std::string& text,
                                           const FindOptions& options) {
  // Finding runs as a page script, so it meets the same failures and evaluation timeout as
  // EvalJSON; its errors get a finding prefix.
  auto value = EvalJSONContext(ctx, FindScript(text, options.MatchCase, options.Backward, options.FindNext));
  if (!value.ok()) return Errorf("wisp: finding in the page: {}", value.Err());
  FindResult result;
  // An empty answer means the script produced no value; the result is zero matches.
  if (value.Value().empty()) return result;
  auto parsed = json::Parse(value.Value());
  if (!parsed.ok()) return Errorf("wisp: finding in the page: {}", parsed.Err());
  // A non-object answer, or a member that is absent or not a number, leaves that count at 0.
  if (parsed->is_object()) {
    // The page's numbers are checked before they become integers: converting a
    // double outside int64's range is undefined, and a page can answer 1e300.
    for (auto [name, field] : {std::pair{"matches", &result.Matches}, std::pair{"active", &result.Active}}) {
      const auto* v = json::Member(*parsed, name);
      if (!v || !v->is_number()) continue;
      // An unsigned value up to INT64_MAX or any signed integer is taken as it is; other numbers
      // go through the double check. For "matches": 1e300 the whole call fails, even if "active"
      // was fine.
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
  // The stop is posted without waiting. The task holds the window until it runs and skips it when
  // the native window is gone or the window shows native content.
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
  // A gone window answers a default colour and false.
  return App().Loop().OnMainValue([&] { return std::pair{state_->theme_color, state_->has_theme_color}; });
}

void Page::SetWindowOpenHandler(WindowOpenHandler fn) {
  // Once the window has expired the handler is dropped, like the listeners below.
  if (!w_.expired()) state_->SetHandler(&PageState::open_handler, std::move(fn));
}
void Page::SetPermissionHandler(PermissionHandler fn) {
  if (!w_.expired()) state_->SetHandler(&PageState::permission_handler, std::move(fn));
}
void Page::SetAuthHandler(AuthHandler fn) {
  if (!w_.expired()) state_->SetHandler(&PageState::auth_handler, std::move(fn));
}
void Page::SetCertificateErrorHandler(CertificateErrorHandler fn) {
  if (!w_.expired()) state_->SetHandler(&PageState::certificate_handler, std::move(fn));
}
void Page::SetClientCertificateHandler(ClientCertificateHandler fn) {
  if (!w_.expired()) state_->SetHandler(&PageState::client_cert_handler, std::move(fn));
}

// A page whose window is gone never fires again; it takes no new listeners.
#define WISP_PAGE_EVENT(Name, list, Fn)            \
  Remover Page::Name(Fn fn) {                      \
    if (w_.expired()) return [] {};                \
    return state_->list.Add(std::move(fn));        \
  }

// Each line defines one registration method that adds to the named list of the page state.
WISP_PAGE_EVENT(OnPageTitleUpdated, on_page_title_updated, std::function<void(TitleEvent&)>)
WISP_PAGE_EVENT(OnWillNavigate, on_will_navigate, std::function<void(NavigateEvent&)>)
WISP_PAGE_EVENT(OnDidNavigate, on_did_navigate, std::function<void(const std::string&)>)
WISP_PAGE_EVENT(OnDOMReady, on_dom_ready, std::function<void()>)
WISP_PAGE_EVENT(OnDidFinishLoad, on_did_finish_load, std::function<void()>)
WISP_PAGE_EVENT(OnDidFailLoad, on_did_fail_load, std::function<void(const LoadError&)>)
WISP_PAGE_EVENT(OnRenderProcessGone, on_render_gone, std::function<void(const std::string&)>)
WISP_PAGE_EVENT(OnWillDownload, on_will_download, std::function<void(DownloadEvent&)>)
WISP_PAGE_EVENT(OnDownloadDone, on_download_done, std::function<void(const Download&)>)
WISP_PAGE_EVENT(OnThemeColorChanged, on_theme_color_changed, std::function<void(platform::Color, bool)>)
WISP_PAGE_EVENT(OnAudibleChanged, on_audible_changed, std::function<void(bool)>)
using CaptureFn = std::function<void(platform::CaptureKind, platform::CaptureState)>;
// The alias keeps the comma of the two-parameter function type from splitting the macro's
// arguments.
WISP_PAGE_EVENT(OnCaptureStateChanged, on_capture_state_changed, CaptureFn)
WISP_PAGE_EVENT(OnContextMenu, on_context_menu, std::function<void(ContextMenuEvent&)>)

#undef WISP_PAGE_EVENT

}  // namespace wisp
