// The WebView2 events a window's host subscribes to at set-up, and what the
// core hears of each: navigation decisions and reports, titles, page
// messages (with attached files), close and full-screen requests from the
// page, process failures, app-scheme requests, keys and zoom.

#include <utility>

#include "base/system_dlls.h"
#include "accelerator/accelerator.h"
#include "windows/com.h"
#include "windows/com_handler.h"
#include "windows/web_view_host.h"
#include "windows/web_view_rules.h"
#include "windows/webview2_api.h"

namespace wisp::windows {

namespace {

// Runs `add` with a new handler of interface I that calls `on(args)` on the
// host while it lives.
template <class I, class Add>
void Subscribe1(std::weak_ptr<WebViewHost*> weak, void (WebViewHost::*on)(void*), Add add) {
  // The token is filled by `add` and then dropped, so this helper keeps no way to remove the
  // handler; it stays registered, and the weak check below is what stops calls once the host is
  // gone.
  wv2::EventRegistrationToken token{};
  WithHandler<I>(
      [weak = std::move(weak), on](void*, void* args) {
        // `weak` expires when the destructor resets `alive_`, so an event raised after that is
        // dropped instead of reaching a destroyed host; `on` picks which member handles it.
        if (auto self = weak.lock()) ((*self)->*on)(args);
      },
      [&](I* handler) { return add(handler, &token); });
}

// Adopt takes over the reference QueryInterface returned, so the ComPtr releases it; the result is
// empty when the object lacks interface T, which callers test to use newer API versions only when
// the runtime has them.
template <class T>
ComPtr<T> As(IUnknown* object) {
  return ComPtr<T>::Adopt(QueryInterface<T>(object, T::kIid));
}

// Bit 0x8000 of GetKeyState means the key is down now, and either Windows key sets kModWin; with
// Ctrl and Shift held the result is kModCtrl | kModShift. Without GetKeyState in User32 every key
// counts as up and the result is 0.
unsigned KeyModifiers() {
  auto down = [](int vk) { return User32().GetKeyState && (User32().GetKeyState(vk) & 0x8000) != 0; };
  return (down(VK_LWIN) || down(VK_RWIN) ? kModWin : 0u) | (down(VK_CONTROL) ? kModCtrl : 0u) |
         (down(VK_MENU) ? kModAlt : 0u) | (down(VK_SHIFT) ? kModShift : 0u);
}

}  // namespace

// Called once from SetUp, after settings and scripts and before the resource filters; every
// handler holds only a weak pointer and passes its args through as void*.
void WebViewHost::Subscribe() {
  using namespace wv2;
  auto w = Weak();
  ICoreWebView2* v = webview_;
  Subscribe1<ICoreWebView2NavigationStartingEventHandler>(
      w, &WebViewHost::OnNavigationStarting, [v](auto* h, auto* t) { return v->add_NavigationStarting(h, t); });
  Subscribe1<ICoreWebView2ContentLoadingEventHandler>(
      w, &WebViewHost::OnContentLoading, [v](auto* h, auto* t) { return v->add_ContentLoading(h, t); });
  Subscribe1<ICoreWebView2NavigationCompletedEventHandler>(
      w, &WebViewHost::OnNavigationCompleted, [v](auto* h, auto* t) { return v->add_NavigationCompleted(h, t); });
  Subscribe1<ICoreWebView2DocumentTitleChangedEventHandler>(
      w, &WebViewHost::OnTitleChanged, [v](auto* h, auto* t) { return v->add_DocumentTitleChanged(h, t); });
  Subscribe1<ICoreWebView2WebMessageReceivedEventHandler>(
      w, &WebViewHost::OnWebMessage, [v](auto* h, auto* t) { return v->add_WebMessageReceived(h, t); });
  Subscribe1<ICoreWebView2WindowCloseRequestedEventHandler>(
      w, &WebViewHost::OnCloseRequested, [v](auto* h, auto* t) { return v->add_WindowCloseRequested(h, t); });
  Subscribe1<ICoreWebView2ContainsFullScreenElementChangedEventHandler>(
      w, &WebViewHost::OnFullScreenChanged,
      [v](auto* h, auto* t) { return v->add_ContainsFullScreenElementChanged(h, t); });
  Subscribe1<ICoreWebView2ProcessFailedEventHandler>(
      w, &WebViewHost::OnProcessFailed, [v](auto* h, auto* t) { return v->add_ProcessFailed(h, t); });
  Subscribe1<ICoreWebView2WebResourceRequestedEventHandler>(
      w, &WebViewHost::OnWebResourceRequested, [v](auto* h, auto* t) { return v->add_WebResourceRequested(h, t); });

  // The context-menu event exists only from ICoreWebView2_11 on; older runtimes keep the default
  // menus.
  if (auto v11 = As<ICoreWebView2_11>(v)) {
    ICoreWebView2_11* p = v11.Get();
    Subscribe1<ICoreWebView2ContextMenuRequestedEventHandler>(
        w, &WebViewHost::OnContextMenuRequested, [p](auto* h, auto* t) { return p->add_ContextMenuRequested(h, t); });
  }

  // Keys and zoom are raised by the controller, not by the ICoreWebView2 object.
  ICoreWebView2Controller* c = controller_;
  Subscribe1<ICoreWebView2AcceleratorKeyPressedEventHandler>(
      w, &WebViewHost::OnAcceleratorKey, [c](auto* h, auto* t) { return c->add_AcceleratorKeyPressed(h, t); });
  Subscribe1<ICoreWebView2ZoomFactorChangedEventHandler>(
      w, &WebViewHost::OnZoomChanged, [c](auto* h, auto* t) { return c->add_ZoomFactorChanged(h, t); });
}

void WebViewHost::OnNavigationStarting(void* args) {
  if (Closed()) return;
  auto* a = static_cast<wv2::ICoreWebView2NavigationStartingEventArgs*>(args);
  LPWSTR uri = nullptr;
  // A failed get_Uri leaves the URL empty; otherwise the engine's web form is turned back into the
  // app-scheme form the core knows.
  std::string url = Failed(a->get_Uri(&uri)) ? std::string() : AppURL(TakeWstr(uri));
  BOOL user = FALSE;
  a->get_IsUserInitiated(&user);
  std::optional<int> kind;
  // Only the args3 version carries the kind; on older runtimes `kind` stays empty.
  if (auto a3 = As<wv2::ICoreWebView2NavigationStartingEventArgs3>(a)) {
    wv2::COREWEBVIEW2_NAVIGATION_KIND k{};
    if (!Failed(a3->get_NavigationKind(&k))) kind = static_cast<int>(k);
  }
  // std::exchange clears programmatic_ on every start, so only the first navigation after LoadURL,
  // LoadHTML or LoadFile is marked as the app's own, even if the core then cancels it.
  platform::Navigation nav = NavigationRecord(url, user != FALSE, kind, std::exchange(programmatic_, false));
  // On a veto put_Cancel stops the navigation, and loading_, navigating_ and the HTML state stay
  // as they were.
  if (!w_.Handler().WillNavigate(nav)) {
    a->put_Cancel(TRUE);
    return;
  }
  // WillNavigate may close the window re-entrantly, so this is checked again before any state
  // changes.
  if (Closed()) return;
  // HTML left for a base URL serves the navigation LoadHTML started, and no
  // later one.
  if (html_next_) {
    html_next_ = false;
  } else {
    html_for_.clear();
  }
  loading_ = true;
  navigating_ = url;
  w_.Handler().NavigationStarted(url);
}

void WebViewHost::OnContentLoading(void*) {
  // The committed URL is read from the web view's current source, not from navigating_.
  if (!Closed()) w_.Handler().NavigationCommitted(URL());
}

void WebViewHost::OnNavigationCompleted(void* args) {
  if (Closed()) return;
  auto* a = static_cast<wv2::ICoreWebView2NavigationCompletedEventArgs*>(args);
  loading_ = false;
  BOOL success = FALSE;
  a->get_IsSuccess(&success);
  if (success) {
    // Cleared before Reload queues a normal reload, so that reload's own completion reports
    // LoadFinished instead of reloading again.
    if (reload_adopted_) {
      reload_adopted_ = false;
      Reload(false);
    } else {
      w_.Handler().LoadFinished();
    }
    return;
  }
  wv2::COREWEBVIEW2_WEB_ERROR_STATUS status{};
  a->get_WebErrorStatus(&status);
  // LoadFailureText decides from the status whether a failure is reported at all; with no text the
  // core hears nothing.
  if (auto text = LoadFailureText(static_cast<int>(status))) w_.Handler().LoadFailed(URL(), status, *text);
}

void WebViewHost::OnTitleChanged(void*) {
  if (Closed()) return;
  LPWSTR title = nullptr;
  // The args are unused: the title is read from the web view, and a failed read reports nothing.
  if (!Failed(webview_->get_DocumentTitle(&title))) w_.Handler().TitleChanged(TakeWstr(title));
}

void WebViewHost::OnWebMessage(void* args) {
  if (Closed()) return;
  auto* a = static_cast<wv2::ICoreWebView2WebMessageReceivedEventArgs*>(args);
  LPWSTR message = nullptr;
  if (Failed(a->TryGetWebMessageAsString(&message))) return;  // only text is the bridge's
  std::string text = TakeWstr(message);
  std::vector<std::string> paths;
  // Attached objects come only with args2; only ICoreWebView2File objects with a readable path are
  // kept, and an index that fails, is null or is another type is skipped.
  if (auto a2 = As<wv2::ICoreWebView2WebMessageReceivedEventArgs2>(a)) {
    ComPtr<wv2::ICoreWebView2ObjectCollectionView> objects;
    UINT32 count = 0;
    if (!Failed(a2->get_AdditionalObjects(objects.Put())) && objects && !Failed(objects->get_Count(&count))) {
      for (UINT32 i = 0; i < count; ++i) {
        ComPtr<IUnknown> object;
        if (Failed(objects->GetValueAtIndex(i, object.Put())) || !object) continue;
        auto file = As<wv2::ICoreWebView2File>(object.Get());
        LPWSTR path = nullptr;
        if (file && !Failed(file->get_Path(&path))) paths.push_back(TakeWstr(path));
      }
    }
  }
  // dropped_ is replaced only when this message carried files, and before Message runs, so the
  // handler can take them with DroppedFiles during the call; a message without files leaves an
  // earlier list in place.
  if (!paths.empty()) dropped_ = std::move(paths);
  w_.Handler().Message(text);
}

void WebViewHost::OnCloseRequested(void*) {
  if (!Closed()) w_.Handler().ClosedByPage();
}

void WebViewHost::OnFullScreenChanged(void*) {
  if (Closed()) return;
  BOOL full = FALSE;
  if (Failed(webview_->get_ContainsFullScreenElement(&full))) return;
  // page_full_ is what ExitPageFullScreen checks; a failed read leaves it and the window
  // unchanged.
  page_full_ = full != FALSE;
  w_.SetPageFullScreen(page_full_);
}

void WebViewHost::OnProcessFailed(void* args) {
  if (Closed()) return;
  auto* a = static_cast<wv2::ICoreWebView2ProcessFailedEventArgs*>(args);
  wv2::COREWEBVIEW2_PROCESS_FAILED_KIND kind{};
  if (Failed(a->get_ProcessFailedKind(&kind))) return;
  if (auto reason = RenderProcessGoneReason(static_cast<int>(kind))) w_.Handler().RenderProcessGone(*reason);
}

void WebViewHost::OnWebResourceRequested(void* args) {
  if (Closed()) return;
  // Requests matching the filters added by AddResourceFilters and LoadHTML arrive here.
  HandleWebResourceRequested(*this, static_cast<wv2::ICoreWebView2WebResourceRequestedEventArgs*>(args));
}

void WebViewHost::OnAcceleratorKey(void* args) {
  if (Closed()) return;
  auto* a = static_cast<wv2::ICoreWebView2AcceleratorKeyPressedEventArgs*>(args);
  UINT vk = 0;
  if (Failed(a->get_VirtualKey(&vk))) return;
  wv2::COREWEBVIEW2_KEY_EVENT_KIND kind{};
  // Only key-down and system-key-down are offered to the menu, with kMod bits mapped to
  // accelerator bits: Ctrl+S gives m = kModCtrl, mods = accelerator::kCtrl, and a true
  // MenuKey('S', kCtrl) marks the key handled.
  if (!Failed(a->get_KeyEventKind(&kind)) &&
      (kind == wv2::COREWEBVIEW2_KEY_EVENT_KIND_KEY_DOWN || kind == wv2::COREWEBVIEW2_KEY_EVENT_KIND_SYSTEM_KEY_DOWN)) {
    unsigned m = KeyModifiers();
    uint8_t mods = static_cast<uint8_t>(((m & kModCtrl) ? accelerator::kCtrl : 0) |
                                        ((m & kModAlt) ? accelerator::kAlt : 0) |
                                        ((m & kModShift) ? accelerator::kShift : 0) |
                                        ((m & kModWin) ? accelerator::kSuper : 0));
    // A menu shortcut wins over the page, as it does in the window itself.
    if (w_.MenuKey(vk, mods)) {
      a->put_Handled(TRUE);
      return;
    }
  }
  // Key-up included: a page must not see the release of a press it never got.
  if (KeepsPageKey(vk, KeyModifiers())) a->put_Handled(TRUE);
}

void WebViewHost::OnZoomChanged(void*) {
  if (Closed()) return;
  double zoom = 0;
  // Non-positive and unchanged factors are ignored; SetUp stores the option's zoom in zoom_ before
  // setting it, so if that setting raises this event it finds zoom == zoom_ and the core is not
  // told.
  if (Failed(controller_->get_ZoomFactor(&zoom)) || zoom <= 0 || zoom == zoom_) return;
  zoom_ = zoom;
  w_.Handler().ZoomChanged();
}

}  // namespace wisp::windows
