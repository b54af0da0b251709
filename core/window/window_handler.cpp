// What the backend reports about a window, what the bridge asks of it, and
// the page's window buttons. Every callback holds its window weakly: one that
// arrives after the window is gone answers the default.

#include "core/bridge/codec.h"
#include "core/bridge/page_scripts.h"
#include "core/bridge/service.h"
#include "core/window/page_settings.h"
#include "core/scheme/scheme_serve.h"
#include "core/window/trust.h"
#include "core/window/window_internal.h"
#include "core/window/window_state.h"

namespace wisp {

// The "wisp:file-drop" payload.
WISP_RECORD(FileDropEvent, (Paths, "paths"), (X, "x"), (Y, "y"))

// ---- Window helpers used by the callbacks ----

void Window::ResetPageState() {
  // Without a bridge there is no page state to reset, so the call does nothing.
  if (!bridge_) return;
  bridge_->ResetPage(shared_from_this(), page_, commands_);
}

void Window::FireReadyToShow() {
  // The flag latches: on_ready_to_show_ fires only on the first call while it stays set, though
  // DOMReady calls this on every DOM ready.
  if (ready_show_) return;
  ready_show_ = true;
  on_ready_to_show_.Fire();
}

void Window::SendTitleBarTo(Bridge& bridge, bool hold) {
  // Only windows that hide the native title bar tell the page its geometry. The four metrics go
  // out as doubles along with the current zoom. `hold` is passed straight to SendEvent:
  // TitleBarChanged passes true, SendReadyEvents false.
  if (!native_ || !HidesNativeTitleBar()) return;
  platform::TitleBar tb = native_->TitleBar();
  bridge.SendEvent("wisp:title-bar",
                   TitleBarJSON({double(tb.Height), double(tb.Left), double(tb.Right), double(tb.Bottom)},
                                native_->Zoom()),
                   hold);
}

void Window::SendPreferencesNow(const std::shared_ptr<const Preferences>& prefs) {
  // Content windows have no web page to tell, so nothing is stored or sent.
  if (!native_ || content_) return;
  // An equal preference set is skipped, so the user scripts are not rebuilt and no duplicate event
  // is sent. The stored set is replaced before the scripts are rebuilt.
  if (preferences_ && *preferences_ == *prefs) return;
  preferences_ = prefs;
  native_->SetUserScripts(PageUserScripts());
  if (bridge_) bridge_->SendEvent("wisp:preferences", PreferencesJSON(*prefs));
}

void Window::SendLocaleNow() {
  if (!native_ || content_) return;
  // Unlike preferences, the locale is not compared with the last one sent. The scripts are rebuilt
  // and the event is sent on every call.
  native_->SetUserScripts(PageUserScripts());
  std::string locale = AppLocale();
  if (bridge_) bridge_->SendEvent("wisp:locale", LocaleJSON(locale, AppDirection(locale)));
}

// ---- Handler ----

void WindowHandlerImpl::AudibleChanged(bool audible) {
  WISP_WINDOW_OR();
  PageState& page = w->PageData();
  // Repeated reports of the same state are dropped, so listeners hear only real changes.
  if (audible == page.audible) return;
  page.audible = audible;
  page.on_audible_changed.Fire(audible);
}

platform::AuthResponse WindowHandlerImpl::AuthRequested(const platform::AuthRequest& request) {
  platform::AuthResponse response;
  // Default=true leaves authentication to the backend. It stays so when the window is gone, no
  // handler is set, or the handler returns no credentials.
  response.Default = true;
  WISP_WINDOW_OR(response);
  AuthHandler handler = w->PageData().Handler(&PageState::auth_handler);
  if (!handler) return response;
  auto credentials = handler(request);
  if (!credentials) return response;
  response.Default = false;
  response.Username = credentials->Username;
  response.Password = credentials->Password;
  return response;
}

void WindowHandlerImpl::Focused() {
  WISP_WINDOW_OR();
  auto& registry = WindowRegistry::Get();
  // The focus is recorded before the active update is scheduled, and ScheduleActiveUpdate keeps at
  // most one update pending.
  registry.SetFocused(w);
  w->focus_known_ = true;
  registry.ScheduleActiveUpdate();
  w->on_focus_.Fire();
}

void WindowHandlerImpl::Blurred() {
  WISP_WINDOW_OR();
  auto& registry = WindowRegistry::Get();
  // The record is cleared only when it still names this window, so a late blur cannot wipe another
  // window's newer focus.
  registry.ClearFocusedIf(w.get());
  registry.ScheduleActiveUpdate();
  w->on_blur_.Fire();
}

void WindowHandlerImpl::CaptureStateChanged(platform::CaptureKind kind, platform::CaptureState state) {
  WISP_WINDOW_OR();
  // Only the three known devices; anything else (negative kinds included) never indexes.
  if (kind < 0 || kind >= platform::kCaptureKinds) return;
  PageState& page = w->PageData();
  // Same dedupe as audible: an unchanged state fires nothing.
  if (page.capture[kind] == state) return;
  page.capture[kind] = state;
  page.on_capture_state_changed.Fire(kind, state);
}

bool WindowHandlerImpl::CertificateError(const platform::CertificateError& error) {
  WISP_WINDOW_OR(false);
  CertificateErrorHandler handler = w->PageData().Handler(&PageState::certificate_handler);
  // With no handler the error counts as unhandled (false). HandlesCertificateErrors tests the same
  // handler.
  return handler ? handler(error) : false;
}

platform::ClientCertificateResponse WindowHandlerImpl::ClientCertificateRequested(
    const platform::ClientCertificateRequest& request) {
  platform::ClientCertificateResponse response;
  response.Default = true;
  WISP_WINDOW_OR(response);
  ClientCertificateHandler handler = w->PageData().Handler(&PageState::client_cert_handler);
  // A handler's response is returned as it is, including its own Default flag.
  return handler ? handler(request) : response;
}

bool WindowHandlerImpl::HandlesCertificateErrors() {
  WISP_WINDOW_OR(false);
  // Lets the backend ask up front; it checks the handler CertificateError would call.
  return static_cast<bool>(w->PageData().Handler(&PageState::certificate_handler));
}

bool WindowHandlerImpl::HandlesClientCertificates() {
  WISP_WINDOW_OR(false);
  return static_cast<bool>(w->PageData().Handler(&PageState::client_cert_handler));
}

void WindowHandlerImpl::Closed() {
  WISP_WINDOW_OR();
  // Teardown runs directly, with no close event. ShouldClose is where listeners can veto.
  w->Teardown();
}

void WindowHandlerImpl::ClosedByPage() {
  WISP_WINDOW_OR();
  // A close started by the page goes through CloseNow, the same call EscapePressed posts for
  // flyouts and panels.
  w->CloseNow();
}

bool WindowHandlerImpl::ShouldClose() {
  WISP_WINDOW_OR(true);
  // With the native window already gone there is nothing to veto, so closing proceeds without
  // firing on_close_.
  if (!w->native_) return true;
  CloseEvent event;
  event.Window = w;
  w->on_close_.Fire(event);
  // A listener that prevents the default keeps the window open, and CloseState does not run.
  if (event.DefaultPrevented()) return false;
  CloseState(*w);  // the backend closes the window once this returns
  return true;
}

void WindowHandlerImpl::Popped() {
  WISP_WINDOW_OR();
  // DestroyNow is called directly, not through the close path, so no close event fires here.
  w->DestroyNow();
}


void WindowHandlerImpl::EnteredFullScreen() {
  WISP_WINDOW_OR();
  // StateChanged runs before the event, in the same order in all six state callbacks and in Moved
  // and Resized.
  StateChanged(*w);
  w->on_enter_full_screen_.Fire();
}
void WindowHandlerImpl::LeftFullScreen() {
  WISP_WINDOW_OR();
  StateChanged(*w);
  w->on_leave_full_screen_.Fire();
}
void WindowHandlerImpl::Maximized() {
  WISP_WINDOW_OR();
  StateChanged(*w);
  w->on_maximize_.Fire();
}
void WindowHandlerImpl::Unmaximized() {
  WISP_WINDOW_OR();
  StateChanged(*w);
  w->on_unmaximize_.Fire();
}
void WindowHandlerImpl::Minimized() {
  WISP_WINDOW_OR();
  StateChanged(*w);
  w->on_minimize_.Fire();
}
void WindowHandlerImpl::Restored() {
  WISP_WINDOW_OR();
  StateChanged(*w);
  w->on_restore_.Fire();
}
void WindowHandlerImpl::Moved() {
  WISP_WINDOW_OR();
  w->PlaceChildFlyoutsNow();  // flyouts follow the window they open from
  StateChanged(*w);
  w->on_move_.Fire();
}
void WindowHandlerImpl::Resized() {
  WISP_WINDOW_OR();
  // Flyouts are placed first, as in Moved, then the state is updated and the resize event fires.
  w->PlaceChildFlyoutsNow();
  StateChanged(*w);
  w->on_resize_.Fire();
}


void WindowHandlerImpl::Message(const std::string& text) {
  WISP_WINDOW_OR();
  // Messages from the page are dropped once the native window or the bridge is gone.
  if (w->native_ && w->bridge_) w->bridge_->HandleMessage(text);
}

void WindowHandlerImpl::RenderProcessGone(const std::string& reason) {
  WISP_WINDOW_OR();
  w->PageData().on_render_gone.Fire(reason);
}

void WindowHandlerImpl::SchemeRequest(platform::SchemeRequest request) {
  // This does not use WISP_WINDOW_OR, because the request is served even when the window is gone.
  // In that case the caller has no window data and a trust check that always refuses.
  auto w = w_.lock();
  SchemeCaller caller;
  if (w) {
    caller.id = w->id_;
    std::weak_ptr<Window> weak = w;
    // The check holds the window weakly and locks it on each call, so a check run after the window
    // is gone answers false.
    caller.is_trusted = [weak](std::string_view url) {
      auto win = weak.lock();
      return win && win->PageData().IsTrustedURL(std::string(url));
    };
    caller.window = w;
    caller.page = w->page_;
  } else {
    caller.is_trusted = [](std::string_view) { return false; };
  }
  // The caller and the request are both moved into Serve along with the UI loop.
  ProtocolModule::Get().Serve(std::move(caller), std::move(request), App().Loop());
}

void WindowHandlerImpl::TitleBarChanged() {
  WISP_WINDOW_OR();
  // Sent with hold true, unlike the ready-time send in SendReadyEvents.
  if (w->bridge_) w->SendTitleBarTo(*w->bridge_, true);
}

void WindowHandlerImpl::TitleChanged(const std::string& title) {
  WISP_WINDOW_OR();
  // An empty title is ignored. Listeners may prevent the window from adopting a title, and it is
  // not adopted once the native window is gone.
  if (title.empty()) return;
  TitleEvent event;
  event.Title = title;
  w->PageData().on_page_title_updated.Fire(event);
  if (event.DefaultPrevented() || !w->native_) return;
  w->title_ = title;
  w->SendTitle();
}

void WindowHandlerImpl::ZoomChanged() {
  WISP_WINDOW_OR();
  w->ZoomChangedNow();
}

// ---- Bridge host ----

UIQueue& WindowBridgeHost::Queue() { return App().Loop(); }

bool WindowBridgeHost::HasWebView() const {
  auto w = w_.lock();
  // A web view exists only while the native window lives and the window is not showing Content.
  return w && w->native_ && !w->content_;
}

bool WindowBridgeHost::ShowsContent() const {
  auto w = w_.lock();
  return w && w->content_;
}

void WindowBridgeHost::EvalScript(const std::string& script) {
  auto w = w_.lock();
  if (w && w->native_) w->native_->Eval(script);
}

void WindowBridgeHost::StartDrag() {
  auto w = w_.lock();
  if (w && w->native_) w->native_->StartDrag();
}

void WindowBridgeHost::TitleBarDoubleClicked() {
  auto w = w_.lock();
  if (w && w->native_) w->native_->TitleBarDoubleClicked();
}

void WindowBridgeHost::EscapePressed() {
  auto w = w_.lock();
  // Flyouts and panels close on Escape, through the close event like any
  // close; other windows leave the key to their page.
  if (!w || !(w->flyout_ || w->panel_)) return;
  std::weak_ptr<Window> weak = w;
  // The close is posted to the UI loop, not run inline. The weak capture makes it a no-op if the
  // window is destroyed in between.
  App().Loop().Post([weak] {
    if (auto win = weak.lock()) win->CloseNow();
  });
}

void WindowBridgeHost::ContentSize(double width, double height, double scrollbar, double horizontal_scrollbar) {
  auto w = w_.lock();
  // Only windows that fit their size to the content act on the report. The measure is copied into
  // the closure.
  if (!w || !w->fit_) return;
  FitMeasure measure{width, height, scrollbar, horizontal_scrollbar};
  std::weak_ptr<Window> weak = w;
  auto fit = [weak, measure] {
    if (auto win = weak.lock()) win->FitNow(measure);
  };
  // The web view reports on the UI thread; anything else hops there.
  if (App().Loop().IsMainThread()) {
    fit();
  } else {
    App().Loop().Post(fit);
  }
}

void WindowBridgeHost::FilesDropped(double x, double y) {
  auto w = w_.lock();
  if (!w || !w->native_) return;
  FileDropEvent event;
  event.Paths = w->native_->DroppedFiles();
  event.X = static_cast<int64_t>(x);
  event.Y = static_cast<int64_t>(y);
  // A drop with no files fires nothing. The coordinates are truncated toward zero, so 12.9 becomes
  // 12.
  if (event.Paths.empty()) return;
  // The window's own listeners hear of every drop, whatever page it shows;
  // only the application's own pages learn the paths.
  w->on_file_drop_.Fire(event);
  if (!w->PageData().trusted || !w->bridge_) return;
  auto payload = EncodeText(event);
  // If encoding fails the page gets no event, though the window's listeners have already heard of
  // the drop.
  if (payload.ok()) w->bridge_->SendEvent("wisp:file-drop", std::move(payload).TakeValue());
}

void WindowBridgeHost::ThemeColor(const std::string& value) {
  auto w = w_.lock();
  if (!w) return;
  platform::Color colour;
  bool has = false;
  // An empty or unparsable value means no theme colour, and `colour` keeps its default-constructed
  // value.
  if (!value.empty()) {
    auto parsed = ParseColor(value);
    if (parsed.ok()) {
      colour = parsed.Value();
      has = true;
    }
  }
  PageState& page = w->PageData();
  // The pending flag forces one announcement even when the value matches. Otherwise two reports of
  // the same colour fire only once. Every call clears the flag.
  bool changed = page.theme_color_pending || has != page.has_theme_color || !(colour == page.theme_color);
  page.theme_color_pending = false;
  if (!changed) return;
  page.theme_color = colour;
  page.has_theme_color = has;
  page.on_theme_color_changed.Fire(colour, has);
}

void WindowBridgeHost::SendReadyEvents(Bridge& bridge) {
  auto w = w_.lock();
  if (!w || !w->native_) return;
  w->SendTitleBarTo(bridge, false);
  std::string locale = AppLocale();
  bridge.SendEvent("wisp:locale", LocaleJSON(locale, AppDirection(locale)), false);
  // Only an inactive window sends the window-active event here, with "false" as its payload.
  if (!w->active_) bridge.SendEvent("wisp:window-active", "false", false);
}

void WindowBridgeHost::DOMReady(bool) {
  auto w = w_.lock();
  if (!w) return;
  // DOM-ready listeners run before ready-to-show, and the latch lets ready-to-show fire only on
  // the first DOM ready.
  w->PageData().on_dom_ready.Fire();
  w->FireReadyToShow();
}

bool WindowBridgeHost::LoopStopped() const { return App().Loop().LoopStopped(); }

void WindowBridgeHost::CallAsyncFunction(const std::string& body, std::function<void(Result<std::string>)> done) {
  auto w = w_.lock();
  // Without a native window, `done` is called at once with the destroyed error. Otherwise it is
  // called from the native callback.
  if (!w || !w->native_) {
    done(WindowDestroyedError());
    return;
  }
  // The native pair is mapped onto one Result: an error takes precedence, otherwise the text is
  // the value.
  w->native_->CallAsyncFunction(body, [done = std::move(done)](std::string text, std::optional<Error> err) {
    if (err) {
      done(std::move(*err));
    } else {
      done(std::move(text));
    }
  });
}

std::function<void()> WindowBridgeHost::OnClosed(std::function<void()> fn) {
  auto w = w_.lock();
  // A window that is already gone counts as closed: fn runs at once and the returned remover does
  // nothing.
  if (!w) {
    fn();
    return [] {};
  }
  return w->on_closed_.Add(std::move(fn), true);
}

// ---- Window commands ----

void WindowCommandsImpl::Minimize() {
  // Each command does nothing once the window is gone.
  if (auto w = w_.lock()) w->Minimize();
}
void WindowCommandsImpl::Maximize() {
  if (auto w = w_.lock()) w->Maximize();
}
void WindowCommandsImpl::Unmaximize() {
  if (auto w = w_.lock()) w->Unmaximize();
}
void WindowCommandsImpl::ToggleMaximize() {
  if (auto w = w_.lock()) w->ToggleMaximize();
}
bool WindowCommandsImpl::IsMaximized() {
  auto w = w_.lock();
  // A gone window reports that it is not maximized.
  return w && w->IsMaximized();
}
void WindowCommandsImpl::ToggleFullScreen() {
  if (auto w = w_.lock()) w->ToggleFullScreen();
}
void WindowCommandsImpl::Close() {
  if (auto w = w_.lock()) w->Close();
}
void WindowCommandsImpl::SetTitle(const std::string& title) {
  if (auto w = w_.lock()) w->SetTitle(title);
}

}  // namespace wisp
