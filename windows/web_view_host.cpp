// The WebView2 host's life: creating the controller (with retries), setting it
// up, the operations queued until it is ready, and its end with the window.
// The events it subscribes to are in web_view_events.cpp, the app-scheme
// side in web_view_schemes.cpp.

#include "windows/web_view_host.h"

#include <cstdio>
#include <utility>

#include "base/context.h"
#include "base/system_dlls.h"
#include "windows/com.h"
#include "windows/com_handler.h"
#include "windows/devtools_result.h"
#include "windows/web_view_rules.h"
#include "windows/webview2_api.h"
#include "windows/window_open_script.h"

namespace wisp::windows {

// Rules code compares plain ints with these constants; the asserts tie them to the API enums, and
// the last pins the frame-render-process-exited kind to 3.
static_assert(kNavigationReload == wv2::COREWEBVIEW2_NAVIGATION_KIND_RELOAD);
static_assert(kNavigationBackOrForward == wv2::COREWEBVIEW2_NAVIGATION_KIND_BACK_OR_FORWARD);
static_assert(kWebErrorOperationCanceled == wv2::COREWEBVIEW2_WEB_ERROR_STATUS_OPERATION_CANCELED);
static_assert(static_cast<int>(wv2::COREWEBVIEW2_PROCESS_FAILED_KIND_FRAME_RENDER_PROCESS_EXITED) == 3);

namespace {

// Reported when a DataStore is set but the environment lacks ICoreWebView2Environment10.
constexpr const char* kProfilesText = "wisp: sessions need a newer WebView2 Runtime (profiles, 1.0.1185 or newer)";
constexpr const char* kCreateControllerOp = "creating the WebView2 controller";
constexpr const char* kExitFullScreenScript =
    "if (document.fullscreenElement) document.exitFullscreen().catch(function () {});";

void Log(const std::string& text) { std::fprintf(stderr, "%s\n", text.c_str()); }

}  // namespace

// Callbacks get weak copies of alive_ through Weak(); ops_ is given the Closed test, and scripts
// and background are copied so SetUserScripts and SetBackgroundColor can replace them later.
WebViewHost::WebViewHost(HostWindow& window)
    : w_(window),
      alive_(std::make_shared<WebViewHost*>(this)),
      ops_([this] { return Closed(); }, window.Options().Surface),
      user_scripts_(window.Options().UserScripts),
      background_(window.Options().BackgroundColor) {}

WebViewHost::~WebViewHost() {
  alive_.reset();  // completions still in flight find no host
  Close();
}

// ---- Creation --------------------------------------------------------------

void WebViewHost::Create(wv2::ICoreWebView2Environment* env, std::optional<Error> env_error) {
  if (Closed() || creating_ || controller_ || ops_.Failure()) return;  // one web view per window
  if (env_error || !env) {
    WebViewFailed(env_error ? *env_error : Error("wisp: the WebView2 environment is missing"));
    return;
  }
  // env_ is taken once with its own reference, kept for retries (OnRetryTimer needs it) and
  // released in Close.
  if (!env_) {
    env_ = env;
    env_->AddRef();
  }
  // Profiles come with Environment10: the probe's reference is released at once, and a missing
  // interface fails the web view for good, without retries.
  if (w_.Options().DataStore) {
    auto* env10 = QueryInterface<wv2::ICoreWebView2Environment10>(env_, wv2::ICoreWebView2Environment10::kIid);
    if (!env10) {
      WebViewFailed(Error(kProfilesText));
      return;
    }
    env10->Release();
  }
  StartController();
}

void WebViewHost::StartController() {
  // Set before the asynchronous call so Create and OnRetryTimer start no second one;
  // ControllerCreated or a synchronous failure clears it.
  creating_ = true;
  auto done = [weak = Weak()](void* hr, void* controller) {
    auto* c = static_cast<wv2::ICoreWebView2Controller*>(controller);
    auto self = weak.lock();
    if (!self) {
      // The window and its host are gone: nobody will ever show this one.
      if (c && !Failed(HresultArg(hr))) c->Close();
      return;
    }
    (*self)->ControllerCreated(HresultArg(hr), c);
  };
  HRESULT hr = E_FAIL;
  // Only a ProfileStore takes the options path, with its profile name and private mode; any other
  // DataStore, or none, uses the plain call, and a missing env10 leaves hr at E_FAIL.
  auto* store = dynamic_cast<ProfileStore*>(w_.Options().DataStore.get());
  if (store) {
    ComPtr<wv2::ICoreWebView2Environment10> env10 = ComPtr<wv2::ICoreWebView2Environment10>::Adopt(
        QueryInterface<wv2::ICoreWebView2Environment10>(env_, wv2::ICoreWebView2Environment10::kIid));
    ComPtr<wv2::ICoreWebView2ControllerOptions> options;
    if (env10) hr = env10->CreateCoreWebView2ControllerOptions(options.Put());
    if (!Failed(hr) && options) {
      options->put_ProfileName(U16(store->ProfileName()).c_str());
      options->put_IsInPrivateModeEnabled(store->InPrivate() ? TRUE : FALSE);
      hr = WithHandler<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(done, [&](auto* h) {
        return env10->CreateCoreWebView2ControllerWithOptions(w_.Hwnd(), options.Get(), h);
      });
    }
  } else {
    hr = WithHandler<wv2::ICoreWebView2CreateCoreWebView2ControllerCompletedHandler>(
        done, [&](auto* h) { return env_->CreateCoreWebView2Controller(w_.Hwnd(), h); });
  }
  if (Failed(hr)) {
    creating_ = false;
    CreationFailed(hr);
  }
}

void WebViewHost::ControllerCreated(HRESULT hr, wv2::ICoreWebView2Controller* controller) {
  // Cleared first, so the guards of Create and OnRetryTimer see no creation pending whatever
  // happens next; a success with no controller counts as E_POINTER.
  creating_ = false;
  if (Closed()) {
    if (controller && !Failed(hr)) controller->Close();
    return;
  }
  if (Failed(hr) || !controller) {
    CreationFailed(Failed(hr) ? hr : E_POINTER);
    return;
  }
  // The completion's controller is only lent for the call, by COM rules, so the host takes its own
  // reference, released in Close.
  controller->AddRef();
  SetUp(controller);
}

void WebViewHost::CreationFailed(HRESULT hr) {
  Error err = HresultError(kCreateControllerOp, hr);
  // fails_ counts every creation failure of this host, so AfterCreationFailure decides from the
  // count and the HRESULT whether to give up and how long to wait; a retry returns through the
  // window's timer to OnRetryTimer.
  ++fails_;
  CreationVerdict verdict = AfterCreationFailure(static_cast<uint32_t>(hr), fails_);
  if (verdict.final) {
    WebViewFailed(err);
    return;
  }
  Log(err.Text() + "; trying again");
  w_.StartRetryTimer(verdict.delay_ms);
}

void WebViewHost::OnRetryTimer() {
  // Same guards as Create plus env_: a timer firing after closing, success or a final failure does
  // nothing.
  if (Closed() || creating_ || controller_ || ops_.Failure() || !env_) return;
  StartController();
}

void WebViewHost::WebViewFailed(const Error& err) {
  if (ops_.Failure()) return;  // only the first error counts
  Log(err.Text());
  // In-flight scheme responses get the same error; ops_.Failure() then stops Create and
  // OnRetryTimer.
  AbortSchemeResponses(err);
  ops_.FailForGood(err);
}

// ---- Set-up ----------------------------------------------------------------

void WebViewHost::SetUp(wv2::ICoreWebView2Controller* controller) {
  // Set first, so even if set-up fails below, Create's guard sees a controller and makes no other;
  // the web view and settings come from their getters with references released in Close.
  controller_ = controller;
  HRESULT hr = controller_->get_CoreWebView2(&webview_);
  if (Failed(hr) || !webview_) {
    WebViewFailed(HresultError("ICoreWebView2Controller::get_CoreWebView2", Failed(hr) ? hr : E_POINTER));
    return;
  }
  hr = webview_->get_Settings(&settings_);
  if (Failed(hr) || !settings_) {
    WebViewFailed(HresultError("ICoreWebView2::get_Settings", Failed(hr) ? hr : E_POINTER));
    return;
  }
  // Settings, background and scripts come before the event handlers, and the resource filters
  // after their handler is subscribed.
  ApplySettings();
  ApplyBackground();
  AddUserScripts();
  Subscribe();
  AddResourceFilters();
  controller_->put_IsVisible(TRUE);
  controller_->put_Bounds(w_.ClientRect());

  w_.LayoutTitleBar();
  w_.EnableWebViewChild();
  double zoom = w_.Options().Zoom;
  // A zoom of 1, or 0 or less, keeps the engine's default.
  if (zoom > 0 && zoom != 1) {
    zoom_ = zoom;
    controller_->put_ZoomFactor(zoom);
  }
  if (User32().GetForegroundWindow && User32().GetForegroundWindow() == w_.Hwnd()) FocusWebView();
  // Ready comes last, so operations queued before set-up run on a configured, subscribed web view
  // and their navigations are reported.
  ops_.BecomeReady();
}

void WebViewHost::ApplySettings() {
  const platform::WindowOptions& o = w_.Options();
  settings_->put_IsScriptEnabled(TRUE);
  settings_->put_IsWebMessageEnabled(TRUE);
  settings_->put_AreDefaultScriptDialogsEnabled(TRUE);
  settings_->put_IsStatusBarEnabled(FALSE);
  settings_->put_AreDevToolsEnabled(o.DevTools ? TRUE : FALSE);
  settings_->put_AreDefaultContextMenusEnabled(TRUE);
  settings_->put_IsZoomControlEnabled(o.ZoomControl ? TRUE : FALSE);
  // Settings3, 5 and 6 are used only when the runtime has them; the DevTools option also switches
  // the browser's accelerator keys.
  if (auto s3 = ComPtr<wv2::ICoreWebView2Settings3>::Adopt(
          QueryInterface<wv2::ICoreWebView2Settings3>(settings_, wv2::ICoreWebView2Settings3::kIid))) {
    // Reload, find, print and history keys are the browser's, not the app's.
    s3->put_AreBrowserAcceleratorKeysEnabled(o.DevTools ? TRUE : FALSE);
  }
  if (auto s5 = ComPtr<wv2::ICoreWebView2Settings5>::Adopt(
          QueryInterface<wv2::ICoreWebView2Settings5>(settings_, wv2::ICoreWebView2Settings5::kIid))) {
    s5->put_IsPinchZoomEnabled(o.PinchZoom ? TRUE : FALSE);
  }
  if (auto s6 = ComPtr<wv2::ICoreWebView2Settings6>::Adopt(
          QueryInterface<wv2::ICoreWebView2Settings6>(settings_, wv2::ICoreWebView2Settings6::kIid))) {
    s6->put_IsSwipeNavigationEnabled(o.SwipeNavigation ? TRUE : FALSE);
  }
  // A full UserAgent replaces the engine's and the suffix is ignored; with only a suffix it is
  // appended after a space, so "App/2" gives "<engine agent> App/2". Without Settings2 nothing
  // changes.
  if (!o.UserAgent.empty() || !o.UserAgentSuffix.empty()) {
    if (auto s2 = ComPtr<wv2::ICoreWebView2Settings2>::Adopt(
            QueryInterface<wv2::ICoreWebView2Settings2>(settings_, wv2::ICoreWebView2Settings2::kIid))) {
      std::string agent = o.UserAgent;
      if (agent.empty()) {
        LPWSTR current = nullptr;
        if (!Failed(s2->get_UserAgent(&current))) agent = TakeWstr(current);
        agent += " " + o.UserAgentSuffix;
      }
      s2->put_UserAgent(U16(agent).c_str());
    }
  }
}

void WebViewHost::SetBackgroundColor(std::optional<platform::Color> color) {
  if (Closed()) return;
  background_ = color;
  ApplyBackground();
}

void WebViewHost::ApplyBackground() {
  // Before set-up this returns and SetUp applies the stored colour later; with no colour from
  // WebViewBackground nothing is set, and Controller2 is needed to set one.
  if (!controller_) return;
  std::optional<platform::Color> c = WebViewBackground(background_, w_.SeeThrough());
  if (!c) return;
  auto c2 = ComPtr<wv2::ICoreWebView2Controller2>::Adopt(
      QueryInterface<wv2::ICoreWebView2Controller2>(controller_, wv2::ICoreWebView2Controller2::kIid));
  if (c2) c2->put_DefaultBackgroundColor(wv2::COREWEBVIEW2_COLOR{c->A, c->R, c->G, c->B});
}

void WebViewHost::AddUserScripts() {
  const platform::WindowOptions& o = w_.Options();
  std::string open_script = o.Schemes.empty() ? std::string() : WindowOpenScript(o.Schemes);
  // Each completion captures this generation, so ScriptAdded can tell an id of the current set
  // from one of a set replaced since.
  uint64_t generation = script_ids_.Generation();
  for (const platform::UserScript& script : InjectedScripts(user_scripts_, w_.TitleBarScript(), open_script)) {
    std::wstring source = U16(WrapUserScript(script));
    WithHandler<wv2::ICoreWebView2AddScriptToExecuteOnDocumentCreatedCompletedHandler>(
        [weak = Weak(), generation](void* hr, void* id) {
          if (Failed(HresultArg(hr)) || !id) return;  // a script the engine refused is not retried
          std::string text = Wstr(static_cast<const wchar_t*>(id));
          if (auto self = weak.lock()) (*self)->ScriptAdded(generation, text);
        },
        [&](auto* h) { return webview_->AddScriptToExecuteOnDocumentCreated(source.c_str(), h); });
  }
}

void WebViewHost::ScriptAdded(uint64_t generation, const std::string& id) {
  // Confirm accepts the id only for the current generation; a late id of a replaced set is removed
  // at once unless the web view is already released.
  if (script_ids_.Confirm(generation, id) || !webview_) return;
  // Confirmed after its set was replaced: it must not run in later documents.
  webview_->RemoveScriptToExecuteOnDocumentCreated(U16(id).c_str());
}

void WebViewHost::SetUserScripts(const std::vector<platform::UserScript>& scripts) {
  if (Closed()) return;
  // Stored even before set-up, which adds the stored set; once ready, the ids Replace returns are
  // removed and the new set is added under the new generation.
  user_scripts_ = scripts;
  if (!webview_) return;  // set-up adds them
  for (const std::string& id : script_ids_.Replace()) {
    webview_->RemoveScriptToExecuteOnDocumentCreated(U16(id).c_str());
  }
  AddUserScripts();
}

void WebViewHost::AddResourceFilters() {
  for (const std::string& s : w_.Options().Schemes) {
    webview_->AddWebResourceRequestedFilter(U16("http://" + s + ".localhost/*").c_str(),
                                            wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    webview_->AddWebResourceRequestedFilter(U16("http://*." + s + ".localhost/*").c_str(),
                                            wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
  }
}

// ---- The window's calls ----------------------------------------------------

void WebViewHost::Resize(RECT client) {
  // Before set-up and after Close this does nothing; SetUp sets the bounds itself from ClientRect.
  if (controller_ && !closed_) controller_->put_Bounds(client);
}

void WebViewHost::NotifyParentMoved() {
  if (controller_ && !closed_) controller_->NotifyParentWindowPositionChanged();
}

void WebViewHost::FocusWebView() {
  if (controller_ && !closed_) controller_->MoveFocus(wv2::COREWEBVIEW2_MOVE_FOCUS_REASON_PROGRAMMATIC);
}

void WebViewHost::ExitPageFullScreen() {
  if (!page_full_ || !webview_ || closed_) return;
  webview_->ExecuteScript(U16(kExitFullScreenScript).c_str(), nullptr);
}

void WebViewHost::Close() {
  // Set first, so calls made re-entrantly from the callbacks below see a closed host.
  if (closed_) return;
  closed_ = true;
  ops_.Close();
  // Pending calls are moved out before any is answered, so a callback starting another call leaves
  // this loop's map alone; DevTools answers that new call itself, since closed_ is set.
  auto calls = std::exchange(calls_, {});
  for (auto& [n, done] : calls) done({}, WindowDestroyedError());
  AbortSchemeResponses(WindowDestroyedError());
  if (controller_) controller_->Close();
  Release(settings_);
  Release(webview_);
  Release(controller_);
  Release(env_);
  settings_ = nullptr;
  webview_ = nullptr;
  controller_ = nullptr;
  env_ = nullptr;
}

// ---- Page operations -------------------------------------------------------

void WebViewHost::Queue(OperationQueue::Run run, OperationQueue::Fail fail) {
  // ops_ decides whether `run` runs now or waits for BecomeReady; `fail`, if given, is how it
  // reports an error instead.
  ops_.Submit(std::move(run), std::move(fail));
}

void WebViewHost::Navigate(const std::string& url) {
  HRESULT hr = webview_->Navigate(U16(url).c_str());
  if (Failed(hr)) {
    // A URL the engine refuses never starts: say so, as a failed load.
    programmatic_ = false;
    w_.Handler().LoadFailed(AppURL(url), static_cast<uint32_t>(hr), HresultError("ICoreWebView2::Navigate", hr).Text());
  }
}

void WebViewHost::LoadURL(const std::string& url) {
  // Set inside the queued run, just before Navigate, so the next NavigationStarting consumes it.
  Queue([this, url] {
    programmatic_ = true;
    Navigate(WebURL(url));
  });
}

void WebViewHost::LoadFile(const std::string& path) { LoadURL(FileURL(path)); }

void WebViewHost::LoadHTML(const std::string& html, const std::string& base_url) {
  Queue([this, html, base_url] {
    programmatic_ = true;
    // A base URL LoadsAtBaseURL rejects gets the HTML loaded from a string.
    if (!LoadsAtBaseURL(base_url)) {
      webview_->NavigateToString(U16(html).c_str());
      return;
    }
    std::string web = WebURL(base_url);
    // The HTML waits under the web URL, and html_next_ makes the next NavigationStarting keep it;
    // the scheme is the text before the first ':' (all of it when there is none), and only
    // non-window schemes need a filter for this URL.
    html_for_[web] = html;
    html_next_ = true;
    auto scheme = base_url.substr(0, base_url.find(':'));
    if (!IsWindowScheme(scheme)) {
      webview_->AddWebResourceRequestedFilter(U16(web).c_str(), wv2::COREWEBVIEW2_WEB_RESOURCE_CONTEXT_ALL);
    }
    Navigate(web);
  });
}

void WebViewHost::Reload(bool ignore_cache) {
  Queue([this, ignore_cache] {
    // A cache-bypassing reload goes through the protocol method Page.reload with no callback.
    if (ignore_cache) {
      DevTools("Page.reload", kReloadIgnoringCacheParams, nullptr);
    } else {
      webview_->Reload();
    }
  });
}

void WebViewHost::StopLoading() { Queue([this] { webview_->Stop(); }); }
void WebViewHost::GoBack() { Queue([this] { webview_->GoBack(); }); }
void WebViewHost::GoForward() { Queue([this] { webview_->GoForward(); }); }

bool WebViewHost::CanGoBack() {
  BOOL can = FALSE;
  return webview_ && !closed_ && !Failed(webview_->get_CanGoBack(&can)) && can;
}

bool WebViewHost::CanGoForward() {
  BOOL can = FALSE;
  return webview_ && !closed_ && !Failed(webview_->get_CanGoForward(&can)) && can;
}

std::string WebViewHost::URL() {
  if (!webview_ || closed_) return {};
  LPWSTR source = nullptr;
  if (Failed(webview_->get_Source(&source))) return {};
  return AppURL(TakeWstr(source));
}

void WebViewHost::Eval(const std::string& script) {
  Queue([this, script] { webview_->ExecuteScript(U16(script).c_str(), nullptr); });
}

void WebViewHost::CallAsyncFunction(const std::string& body,
                                    std::function<void(std::string, std::optional<Error>)> done) {
  if (!done) done = [](std::string, std::optional<Error>) {};
  Queue(
      [this, body, done] {
        DevTools(kEvaluateMethod, AsyncFunctionParams(body), [done](std::string json, std::optional<Error> err) {
          if (err) {
            // A protocol error is refined with the answer text; a successful answer is parsed by
            // AsyncFunctionResult, and a queue failure reaches `done` through the second lambda.
            done({}, RefineDevToolsError(kEvaluateMethod, *err, json));
            return;
          }
          Result<std::string> r = AsyncFunctionResult(json);
          if (r.ok()) {
            done(std::move(r).TakeValue(), std::nullopt);
          } else {
            done({}, std::move(r).TakeError());
          }
        });
      },
      [done](const Error& err) { done({}, err); });
}

std::vector<std::string> WebViewHost::DroppedFiles() { return std::exchange(dropped_, {}); }

void WebViewHost::DevTools(const std::string& method, const std::string& params, DevToolsDone done) {
  // Call 0 means no callback, and ids start at 1; `done` is stored before the request goes out, so
  // Close or a failure can answer it.
  uint64_t call = 0;
  if (done) {
    call = ++next_call_;
    calls_[call] = std::move(done);
  }
  HRESULT hr = E_POINTER;
  if (webview_ && !closed_) {
    hr = WithHandler<wv2::ICoreWebView2CallDevToolsProtocolMethodCompletedHandler>(
        [weak = Weak(), call, method](void* result, void* json) {
          std::string text = Wstr(static_cast<const wchar_t*>(json));
          if (auto self = weak.lock()) (*self)->FinishDevTools(call, method, HresultArg(result), std::move(text));
        },
        [&](auto* h) { return webview_->CallDevToolsProtocolMethod(U16(method).c_str(), U16(params).c_str(), h); });
  }
  // No web view, a closed host or a refused request answers `done` now, with E_POINTER or the
  // request's HRESULT.
  if (Failed(hr) && call) FinishDevTools(call, method, hr, {});
}

void WebViewHost::FinishDevTools(uint64_t call, const std::string& method, HRESULT hr, std::string json) {
  auto it = calls_.find(call);
  if (it == calls_.end()) return;  // answered already (the window closed)
  DevToolsDone done = std::move(it->second);
  // Erased before `done` runs, so a callback that starts another call or closes the window cannot
  // answer this one twice.
  calls_.erase(it);
  if (Failed(hr)) {
    done(std::move(json), HresultError(method, hr));
  } else {
    done(std::move(json), std::nullopt);
  }
}

}  // namespace wisp::windows
