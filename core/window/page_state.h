#pragma once
// What a page keeps of the document it shows, apart from the native window:
// its trust, the HTML it was given, what the engine and the runtime last
// reported, its handlers and its listeners. The Page owns it; the window's
// own files (the backend's callbacks, the bridge host, the navigation policy)
// reach it through Page::State(). Only core/window's .cpp files include this.
//
// Thread: UI thread, except the handlers (set from any thread, read under
// `mu` and called without it) and the listener lists (any thread adds).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/app/events.h"
#include "core/app/listeners.h"
#include "core/menu/context_menu.h"
#include "core/window/page.h"
#include "core/window/trust.h"
#include "platform/window_records.h"

namespace wisp {

struct PageState {
  // Trust, recomputed at every committed navigation. `origin` is kept only
  // for untrusted pages, which may navigate within it.
  TrustPolicy policy;
  bool trusted = false;
  std::string origin;
  bool IsTrustedURL(const std::string& url) const { return IsTrusted(policy, url); }

  // A document given as text has no URL to reload from; it is remembered until
  // the navigation after the one that shows it.
  struct HTMLDocument {
    std::string html, base_url;
    bool shown = false;
  };
  std::optional<HTMLDocument> html;
  // Loads started; a listener that starts one of its own is noticed by the count.
  int64_t loads = 0;
  std::shared_ptr<BrowsingProfile> session;  // what windows this page opens share

  // Reported by the runtime and the engine.
  platform::Color theme_color;
  bool has_theme_color = false;
  bool theme_color_pending = false;  // a navigation committed; the next report is news
  bool audible = false;
  platform::CaptureState capture[platform::kCaptureKinds] = {0, 0, 0};

  // What the page tells its window, handed over by the window that owns it:
  // the zoom was set to this value.
  std::function<void(double)> zoom_set;

  mutable std::mutex mu;
  WindowOpenHandler open_handler;
  PermissionHandler permission_handler;
  AuthHandler auth_handler;
  CertificateErrorHandler certificate_handler;
  ClientCertificateHandler client_cert_handler;

  // A copy of one handler, taken under the lock.
  template <class H>
  H Handler(H PageState::*member) const {
    std::lock_guard lock(mu);
    return this->*member;
  }
  template <class H>
  void SetHandler(H PageState::*member, H fn) {
    std::lock_guard lock(mu);
    this->*member = std::move(fn);
  }

  Listeners<DownloadEvent&> on_will_download;
  Listeners<const Download&> on_download_done;
  Listeners<TitleEvent&> on_page_title_updated;
  Listeners<NavigateEvent&> on_will_navigate;
  Listeners<const std::string&> on_did_navigate;
  Listeners<> on_dom_ready, on_did_finish_load;
  Listeners<const LoadError&> on_did_fail_load;
  Listeners<const std::string&> on_render_gone;
  Listeners<platform::Color, bool> on_theme_color_changed;
  Listeners<bool> on_audible_changed;
  Listeners<platform::CaptureKind, platform::CaptureState> on_capture_state_changed;
  Listeners<ContextMenuEvent&> on_context_menu;
};

}  // namespace wisp
