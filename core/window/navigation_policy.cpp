// The page's requests that the core decides: navigations, new windows and
// device permissions, all from one notion, whether the page shown is trusted.
// UI thread, inside the backend's callbacks; handlers are read under the
// window's lock and called without it.

#include "base/url.h"
#include "core/bridge/service.h"
#include "core/window/trust.h"
#include "core/window/window_internal.h"

namespace wisp {
namespace {

std::string LowerScheme(std::string_view url) {
  auto u = ParseURL(url);
  if (!u.ok()) return "";
  std::string s = u->scheme;
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Cut at the first "#", one trailing "/" dropped.
std::string Place(std::string_view url) {
  std::string s(url.substr(0, url.find('#')));
  if (!s.empty() && s.back() == '/') s.pop_back();
  return s;
}

}  // namespace

bool WindowHandlerImpl::WillNavigate(const platform::Navigation& nav) {
  WISP_WINDOW_OR(true);
  if (!nav.IsMainFrame) return true;
  PageState& page = w->PageData();
  if (nav.Reload && page.html && page.html->shown) {
    // A reload of a document that has no URL of its own: show the same
    // document again, if it is still the one shown when the task runs.
    auto doc = *page.html;
    std::weak_ptr<Window> weak = w;
    App().Loop().Post([weak, doc] {
      auto win = weak.lock();
      if (!win || !win->native_) return;
      PageState& shown = win->PageData();
      if (!shown.html || shown.html->html != doc.html || shown.html->base_url != doc.base_url) return;
      shown.html = PageState::HTMLDocument{doc.html, doc.base_url, false};
      ++shown.loads;
      win->native_->LoadHTML(doc.html, doc.base_url);
    });
    return false;
  }
  if (nav.Unasked) return true;
  if (page.policy.untrusted && page.on_will_navigate.Len() == 0) return PageOrigin(nav.URL) == page.origin;
  NavigateEvent event;
  event.URL = nav.URL;
  event.UserInitiated = nav.UserInitiated;
  page.on_will_navigate.Fire(event);
  return !event.DefaultPrevented();
}

void WindowHandlerImpl::NavigationCommitted(const std::string& url) {
  WISP_WINDOW_OR();
  PageState& page = w->PageData();
  w->context_target_.reset();  // it described the document that has gone
  page.trusted = page.IsTrustedURL(url);
  if (w->bridge_) w->bridge_->SetTrusted(page.trusted);
  if (page.policy.untrusted) page.origin = PageOrigin(url);

  if (page.html) {
    if (page.html->shown) {
      page.html.reset();
    } else {
      std::string base = page.html->base_url.empty() ? "about:blank" : page.html->base_url;
      if (Place(url) == Place(base)) page.html->shown = true;
    }
  }
  w->ResetPageState();
  page.theme_color_pending = true;
  page.on_did_navigate.Fire(url);
}

std::shared_ptr<platform::Window> WindowHandlerImpl::NewWindow(const platform::NewWindowRequest& request) {
  WISP_WINDOW_OR(nullptr);
  PageState& page = w->PageData();
  WindowOpenHandler handler = page.Handler(&PageState::open_handler);
  if (!handler) {
    // Web links open in the user's browser; nothing else leaves the page.
    std::string scheme = LowerScheme(request.URL);
    if (page.policy.untrusted || (scheme != "http" && scheme != "https")) return nullptr;
    App().Loop().Post([url = request.URL] {
      Status opened = App().Backend().Shell().OpenExternal(url);
      if (!opened.ok()) LogDiagnostic("wisp: cannot open " + url + ": " + opened.Err().Text());
    });
    return nullptr;
  }

  WindowOpenRequest ask{request.URL, request.FrameName, request.Width, request.Height, request.UserInitiated};
  std::optional<WindowOptions> answer = handler(ask);
  if (!answer) return nullptr;
  WindowOptions o = std::move(*answer);
  if (o.Width == 0 && request.Width > 0) {
    o.Width = request.Width;
    o.Height = request.Height;
  }
  o.URL.clear();  // the engine loads the requested page into the new window itself
  o.Page.Session = page.session;
  std::optional<Background> background, tint;
  if (!o.BackgroundColor.empty()) {
    auto parsed = ParseBackground(o.BackgroundColor);
    if (parsed.ok()) {
      background = parsed.Value();
    } else {
      LogDiagnostic("wisp: window open handler: " + parsed.Err().Text());
    }
  }
  if (!o.VibrancyTint.empty()) {
    auto parsed = ParseBackground(o.VibrancyTint);
    if (parsed.ok()) {
      tint = parsed.Value();
    } else {
      LogDiagnostic("wisp: window open handler: " + parsed.Err().Text());
    }
  }
  auto opened = CreateWindowOnUI(o, background, tint, request.Native);
  return opened ? opened->NativeOrNull() : nullptr;
}

bool WindowHandlerImpl::PermissionRequested(const std::vector<std::string>& permissions, const std::string& origin) {
  WISP_WINDOW_OR(false);
  const PageState& page = w->PageData();
  PermissionHandler handler = page.Handler(&PageState::permission_handler);
  if (handler) return handler(PermissionRequest{permissions, origin});
  // Loopback pages count as trusted only in development builds (IsTrusted).
  return page.IsTrustedURL(origin);
}

}  // namespace wisp
