#pragma once
// One native window: a GtkWindow holding one WebKitWebView that shows the page.
//
// Created hidden; frameless, size limits, resizability, centring, background
// colour and title come from the options. The view runs the options' user
// scripts at document start (main frame only unless a script asks for all
// frames), delivers the page runtime's messages from the script message handler
// "wisp", and hands app-scheme and registered-scheme requests, navigation
// records and downloads to the handler.
// Operations the contract has but this backend cannot do answer zero values or
// the unsupported error (BaseWindow).
//
// By role: native_window.cpp has the GtkWindow (options, close, drag, window
// operations), web_view.cpp the WebKitWebView (set-up, user scripts, the
// message handler, Eval, async functions, page operations), window_signals.cpp
// the signal handlers; window_requests.cpp and navigation.cpp what the page asks.
//
// UI thread only. After `Closed` has been reported every operation is a no-op.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "gtk/file_drop.h"
#include "gtk/menu.h"
#include "platform/base_window.h"

namespace wisp::gtk {

class GtkBackend;

class NativeWindow final : public platform::BaseWindow, public std::enable_shared_from_this<NativeWindow> {
 public:
  static std::shared_ptr<NativeWindow> Create(GtkBackend& backend, const platform::WindowOptions& options,
                                              std::shared_ptr<platform::WindowHandler> handler);
  ~NativeWindow() override;

  // The open window showing `view`, or none.
  static NativeWindow* OfView(WebKitWebView* view);
  // The most recently created open window's view, for an automation client.
  static WebKitWebView* NewestAutomatedView();
  // Every open window, in no particular order.
  static std::vector<NativeWindow*> All();

  void HandleSchemeRequest(WebKitURISchemeRequest* request);
  // A download the engine started in some view: handed to that view's window,
  // cancelled when none is open (window_requests.cpp).
  static void OnDownloadStarted(WebKitWebContext*, WebKitDownload* download, gpointer);

  // Page.
  void CallAsyncFunction(const std::string& script,
                         std::function<void(std::string, std::optional<Error>)> done) override;
  bool CanGoBack() override;
  bool CanGoForward() override;
  // The local files of the drop the page just reported, once.
  std::vector<std::string> DroppedFiles() override { return file_drop_ ? file_drop_->Take() : std::vector<std::string>(); }
  void Eval(const std::string& script) override;
  void GoBack() override;
  void GoForward() override;
  bool IsLoading() override;
  void LoadHTML(const std::string& html, const std::string& base_url) override;
  void LoadURL(const std::string& url) override;
  void Reload(bool ignore_cache) override;
  void SetUserAgent(const std::string& user_agent) override;
  void SetUserScripts(const std::vector<platform::UserScript>& scripts) override;
  void SetZoom(double zoom) override;
  void StopLoading() override;
  std::string URL() override;
  std::string UserAgent() override;
  uintptr_t WebViewHandle() override;
  double Zoom() override;

  // Window.
  platform::Rect Bounds() override;
  void Center() override;
  void Close() override;
  platform::Rect ContentBounds() override;
  void Focus() override;
  uintptr_t Handle() override;
  void Hide() override;
  bool IsClosable() override { return closable_; }
  bool IsFocused() override;
  bool IsFullScreen() override { return full_screen_; }
  bool IsMaximizable() override { return maximizable_; }
  bool IsMaximized() override { return maximized_; }
  bool IsMinimizable() override { return minimizable_; }
  bool IsMinimized() override { return minimized_; }
  bool IsMovable() override { return movable_; }
  bool IsResizable() override;
  bool IsVisible() override;
  void Maximize() override;
  void Minimize() override;
  double Opacity() override;
  void Restore() override;
  void SetBackgroundColor(platform::Color color) override;
  void SetBounds(platform::Rect bounds) override;
  void SetClosable(bool on) override { closable_ = on; }
  void SetContentBounds(platform::Rect bounds) override;
  void SetFullScreen(bool on) override;
  void SetMaximizable(bool on) override { maximizable_ = on; }
  void SetAutoHideMenu(bool on) override;
  void SetMenu(std::shared_ptr<const platform::Menu> menu) override;
  void SetMaximumSize(platform::Size size) override;
  void SetMinimizable(bool on) override { minimizable_ = on; }
  void SetMinimumSize(platform::Size size) override;
  void SetMovable(bool on) override { movable_ = on; }
  void SetOpacity(double opacity) override;
  void SetResizable(bool on) override;
  void SetTitle(const std::string& title) override;
  void Show() override;
  void ShowInactive() override;
  void StartDrag() override;
  std::string Title() override;
  platform::TitleBar TitleBar() override;
  void TitleBarDoubleClicked() override;
  void Unmaximize() override;

  // ---- Menus (window_menu.cpp) ----
  // The application menu changed: shown unless the window has its own.
  void ApplicationMenuChanged();
  // One item changed: the window's copy of its menu follows (the live widgets
  // are updated by MenuTree::UpdateAll).
  void ApplyMenuItem(const std::shared_ptr<const platform::MenuItem>& item);
  // An item of this window's menus was chosen: an edit role runs in the page,
  // anything else is reported to the handler.
  void MenuItemChosen(const platform::MenuItem& item);
  // Runs an edit role's command in the page; false for any other role.
  bool PerformEditRole(const std::string& role);
  // Shows `tree` over this window at `at` (DIPs in the content area) or at the
  // pointer, and returns when it is dismissed.
  void RunPopup(MenuTree& tree, std::optional<platform::Point> at);
  // The menu bar widget shown now, or none (tests).
  GtkWidget* MenuBarWidget() const { return bar_ ? bar_->Widget() : nullptr; }

 private:
  NativeWindow(GtkBackend& backend, const platform::WindowOptions& options,
               std::shared_ptr<platform::WindowHandler> handler);
  // The web view first (web_view.cpp), then the window around it.
  void Build(const platform::WindowOptions& options);
  void BuildView(const platform::WindowOptions& options);
  void ApplySizeLimits();
  void InstallScripts(const std::vector<platform::UserScript>& scripts);
  void Teardown();
  static GdkRGBA ToRGBA(platform::Color c) { return GdkRGBA{c.R / 255.0, c.G / 255.0, c.B / 255.0, c.A / 255.0}; }

  // GTK and WebKit signal handlers (window_signals.cpp, the script message
  // handler in web_view.cpp); `self` is this window.
  static gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer self);
  static void OnDestroy(GtkWidget*, gpointer self);
  static gboolean OnWindowState(GtkWidget*, GdkEventWindowState* event, gpointer self);
  static gboolean OnConfigure(GtkWidget*, GdkEventConfigure* event, gpointer self);
  static gboolean OnFocusIn(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnFocusOut(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean OnButtonPress(GtkWidget*, GdkEventButton* event, gpointer self);
  static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self);
  static gboolean OnDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                 gpointer self);
  static void OnLoadChanged(WebKitWebView*, WebKitLoadEvent event, gpointer self);
  static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer self);
  static void OnTitle(GObject*, GParamSpec*, gpointer self);
  static void OnZoom(GObject*, GParamSpec*, gpointer self);
  static void OnProcessTerminated(WebKitWebView*, WebKitWebProcessTerminationReason reason, gpointer self);
  static GtkWidget* OnCreate(WebKitWebView*, WebKitNavigationAction* action, gpointer self);
  static void OnClosedByPage(WebKitWebView*, gpointer self);
  static gboolean OnPermission(WebKitWebView*, WebKitPermissionRequest* request, gpointer self);
  static gboolean OnContextMenu(WebKitWebView*, WebKitContextMenu*, GdkEvent*, WebKitHitTestResult*, gpointer self);

  GtkBackend& backend_;
  std::shared_ptr<platform::WindowHandler> handler_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  std::unique_ptr<FileDrop> file_drop_;  // while the view lives
  GdkEvent* last_press_ = nullptr;  // the view's latest button press, for StartDrag
  bool closed_ = false;
  bool failed_load_ = false;
  bool dev_tools_ = false;
  bool closable_ = true, maximizable_ = true, minimizable_ = true, movable_ = true;
  bool maximized_ = false, minimized_ = false, full_screen_ = false;
  platform::Size min_size_, max_size_;
  platform::Rect last_frame_{};
  uint64_t serial_ = 0;  // creation order, for automation

  // ---- Menus (window_menu.cpp) ----
  void InstallMenu();
  void ShowMenuBar(bool on);
  static gboolean OnMenuKey(GtkWidget*, GdkEventKey* event, gpointer self);
  static void OnMenuBarDone(GtkMenuShell*, gpointer self);
  // The engine's context menu: the core's answer replaces its items.
  bool HandleContextMenu(WebKitContextMenu* menu, GdkEvent* event, WebKitHitTestResult* hit);

  GtkWidget* box_ = nullptr;  // the menu bar above the view
  GtkAccelGroup* accels_ = nullptr;
  platform::InstalledMenu own_menu_;  // SetMenu's, kept current by updates
  std::unique_ptr<MenuTree> bar_;
  bool auto_hide_menu_ = false;
  bool menu_revealed_ = false;
  bool alt_alone_ = false;  // Alt went down with nothing else since

  // ---- Requests of the page (window_requests.cpp) ----
  // Answers or cuts every scheme response still in flight (the window is going).
  void AbortResponses();
  // One of the window's own schemes (the app scheme or one from the options).
  bool IsOwnScheme(const std::string& url) const;
  void StartDownload(WebKitDownload* download);

  std::vector<std::string> schemes_;  // lower case
  std::vector<std::weak_ptr<class SchemeResponder>> responders_;

  // ---- Navigation records (navigation.cpp) ----
  // A navigation the engine asked about before its frame was known.
  struct PendingNavigation {
    std::string url;
    bool user = false;
    bool unasked = false;
    bool reload = false;
    bool decided = false;  // answered already; its response is not asked about again
  };
  // Call after starting a load of the application's own (load, reload,
  // history): the engine's next question about it is an Unasked one.
  void ExpectAppLoad();
  bool DecideNavigation(WebKitNavigationPolicyDecision* decision);
  bool DecideResponse(WebKitResponsePolicyDecision* decision);
  bool Ask(const platform::Navigation& nav);
  // The page asked for a window: the core's answer, if any, shows the URL.
  void OpenForPage(WebKitNavigationAction* action);

  bool app_load_ = false;
  std::vector<PendingNavigation> navigations_;  // oldest first, bounded
  bool main_allowed_ = false;  // the main frame's navigation was allowed before its load started
  std::string held_start_;     // a started main-frame load waiting for its navigation's answer
  bool start_held_ = false;
};

}  // namespace wisp::gtk
