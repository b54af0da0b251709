// Navigation records: what the core is told about each navigation, and when.
//
// WebKitGTK asks about a navigation before it says which frame navigates: the
// navigation action carries no frame (its frame name is empty for main frames
// and sub-frames alike). The frame is known for sure only once the response
// arrives (`is_main_frame_main_resource`). So:
// - a load the application started (LoadURL, LoadHTML, Reload, GoBack,
//   GoForward) is recognised when the engine asks about it, as the view then
//   already shows the asked URL: a main-frame, Unasked record, answered at once;
// - every other navigation is let through to its response, and the record,
//   with its frame, is asked about there; a refusal drops the response, so the
//   page shown does not change. Reloads and history moves are Unasked.
// The main frame's NavigationStarted is held until its navigation was allowed.

#include <algorithm>

#include "gtk/native_window.h"

namespace wisp::gtk {

namespace {

// Navigations waiting for their response; older ones are forgotten (a frame
// that never answers must not grow the list).
constexpr size_t kMaxPendingNavigations = 64;

}  // namespace

void NativeWindow::ExpectAppLoad() { app_load_ = true; }

bool NativeWindow::Ask(const platform::Navigation& nav) { return handler_->WillNavigate(nav); }

gboolean NativeWindow::OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                      gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  if (w->closed_) return FALSE;
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return w->DecideResponse(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  auto* nav_decision = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    // A link or form aimed at a new window; the engine's own window is never made.
    webkit_policy_decision_ignore(decision);
    w->OpenForPage(webkit_navigation_policy_decision_get_navigation_action(nav_decision));
    return TRUE;
  }
  return w->DecideNavigation(nav_decision);
}

GtkWidget* NativeWindow::OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self) {
  // window.open: the engine asks for a view without a policy question first.
  auto* w = static_cast<NativeWindow*>(self);
  if (!w->closed_) w->OpenForPage(action);
  return nullptr;
}

void NativeWindow::OpenForPage(WebKitNavigationAction* action) {
  platform::NewWindowRequest req;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  req.URL = uri ? uri : "";
  const char* frame = webkit_navigation_action_get_frame_name(action);
  req.FrameName = frame ? frame : "";
  req.Disposition = "new-window";
  req.UserInitiated = webkit_navigation_action_is_user_gesture(action);
  // The core leaves the URL to the backend (an engine that adopts the page's
  // request loads it itself); here the new window loads it.
  std::shared_ptr<platform::Window> made = handler_->NewWindow(req);
  if (made && dynamic_cast<NativeWindow*>(made.get()) && !req.URL.empty()) made->LoadURL(req.URL);
}

bool NativeWindow::DecideNavigation(WebKitNavigationPolicyDecision* decision) {
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(decision);
  WebKitNavigationType kind = webkit_navigation_action_get_navigation_type(action);
  PendingNavigation nav;
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  nav.url = uri ? uri : "";
  nav.user = webkit_navigation_action_is_user_gesture(action);
  nav.reload = kind == WEBKIT_NAVIGATION_TYPE_RELOAD;
  nav.unasked = nav.reload || kind == WEBKIT_NAVIGATION_TYPE_BACK_FORWARD;

  const char* shown = webkit_web_view_get_uri(view_);
  if (app_load_ && shown && nav.url == shown) {
    // The application's own load: the view took its URL when it was asked for.
    app_load_ = false;
    platform::Navigation record{nav.url, true, nav.user, true, nav.reload};
    if (!Ask(record)) {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
    nav.decided = true;
    main_allowed_ = true;
  }
  if (navigations_.size() >= kMaxPendingNavigations) navigations_.erase(navigations_.begin());
  navigations_.push_back(std::move(nav));
  return FALSE;  // the engine goes on; the frame is known at the response
}

bool NativeWindow::DecideResponse(WebKitResponsePolicyDecision* decision) {
  WebKitURIRequest* request = webkit_response_policy_decision_get_request(decision);
  const char* uri = request ? webkit_uri_request_get_uri(request) : nullptr;
  std::string url = uri ? uri : "";
  bool main = webkit_response_policy_decision_is_main_frame_main_resource(decision);
  auto it = std::find_if(navigations_.rbegin(), navigations_.rend(),
                         [&](const PendingNavigation& n) { return n.url == url; });
  if (it == navigations_.rend()) {
    // A sub-resource, or a frame document whose question was forgotten. A main
    // document nobody answered for yet is asked about as the page's own.
    if (!main || url.empty()) return FALSE;
    if (!Ask(platform::Navigation{url, true, false, false, false})) {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
  } else {
    PendingNavigation nav = *it;
    navigations_.erase(std::next(it).base());
    if (!nav.decided && !Ask(platform::Navigation{nav.url, main, nav.user, nav.unasked, nav.reload})) {
      webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
      return TRUE;
    }
    if (!main || nav.decided) return FALSE;
  }
  // A main-frame navigation allowed here started loading before it was asked.
  if (start_held_) {
    start_held_ = false;
    handler_->NavigationStarted(url);
  }
  return FALSE;
}

void NativeWindow::OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  const char* uri = webkit_web_view_get_uri(view);
  std::string url = uri ? uri : "";
  switch (event) {
    case WEBKIT_LOAD_STARTED:
      w->failed_load_ = false;
      if (w->main_allowed_) {
        w->main_allowed_ = false;
        w->handler_->NavigationStarted(url);
      } else {
        w->start_held_ = true;  // reported once its navigation is allowed
      }
      break;
    case WEBKIT_LOAD_COMMITTED:
      w->app_load_ = false;
      if (w->start_held_) {
        // A document that had no response to ask about (history from the page
        // cache, about:blank). A history move needs no answer: the core is
        // told, as for any other; then it starts before it commits.
        w->start_held_ = false;
        auto it = std::find_if(w->navigations_.rbegin(), w->navigations_.rend(),
                               [&](const PendingNavigation& n) { return n.url == url; });
        if (it != w->navigations_.rend()) {
          PendingNavigation nav = *it;
          w->navigations_.erase(std::next(it).base());
          if (nav.unasked && !nav.decided) w->Ask(platform::Navigation{nav.url, true, nav.user, true, nav.reload});
        }
        w->handler_->NavigationStarted(url);
      }
      w->handler_->NavigationCommitted(url);
      break;
    case WEBKIT_LOAD_FINISHED:
      if (!w->failed_load_) w->handler_->LoadFinished();
      break;
    default:
      break;
  }
}

gboolean NativeWindow::OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self) {
  auto* w = static_cast<NativeWindow*>(self);
  w->failed_load_ = true;
  w->start_held_ = false;
  w->main_allowed_ = false;
  w->app_load_ = false;
  // A navigation the core refused, or one replaced by another, is not a failure.
  if (g_error_matches(error, WEBKIT_NETWORK_ERROR, WEBKIT_NETWORK_ERROR_CANCELLED) ||
      g_error_matches(error, WEBKIT_POLICY_ERROR, WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE)) {
    return FALSE;
  }
  w->handler_->LoadFailed(uri ? uri : "", error->code, error->message);
  return FALSE;
}

}  // namespace wisp::gtk
