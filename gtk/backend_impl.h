#pragma once
// The GTK backend's object, shared by the files of this folder (not by the core).
// UI thread except where a method says otherwise.

#include <atomic>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include <webkit2/webkit2.h>

#include "gtk/services.h"
#include "platform/base_backend.h"
#include "platform/menu.h"

namespace wisp::gtk {

class NativeWindow;

class GtkBackend final : public platform::BaseBackend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  platform::AppController& App() override { return app_; }
  Status Init(platform::AppHandler* handler, const platform::AppOptions& options) override;
  bool IsMainThread() override;  // any thread
  std::string Name() override { return "gtk/webkitgtk"; }
  Result<std::shared_ptr<platform::Window>> NewWindow(const platform::WindowOptions& options,
                                                      std::shared_ptr<platform::WindowHandler> handler) override;
  void Quit() override;
  Status Run() override;
  platform::Screen& Screen() override { return screen_; }
  platform::Shell& Shell() override { return shell_; }
  void Signal() override;  // any thread
  void Step() override;
  platform::Theme& Theme() override { return theme_; }
  void Wake() override;  // any thread
  bool WebViewAvailable() override { return true; }
  void SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) override;
  void UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) override;
  void PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                 std::optional<platform::Point> at) override;

  // The application menu as updated since it was set, or none.
  std::shared_ptr<const platform::Menu> ApplicationMenu() const { return app_menu_.Current(); }
  // An item of a window-less popup was chosen.
  void AppMenuItemChosen(const platform::MenuItem& item);

  // The one web context of the process, made in Init.
  WebKitWebContext* Context() const { return context_; }
  bool Automation() const { return automation_; }
  // Routes requests for `scheme` to the window whose view asked (once per scheme).
  void RegisterScheme(const std::string& scheme);

 private:
  static gboolean OnDispatch(gpointer self);
  static gboolean OnReady(gpointer self);
  static void OnSchemeRequest(WebKitURISchemeRequest* request, gpointer self);
  static void OnAutomationStarted(WebKitWebContext* context, WebKitAutomationSession* session, gpointer self);
  static WebKitWebView* OnCreateWebView(WebKitAutomationSession* session, gpointer self);

  platform::AppHandler* handler_ = nullptr;
  platform::InstalledMenu app_menu_;
  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  bool quit_requested_ = false;
  bool automation_ = false;
  std::atomic<bool> dispatch_pending_{false};
  std::atomic<bool> woken_{false};  // a Wake the next Step has not seen yet

  GtkAppController app_;
  GtkScreen screen_;
  GtkShell shell_;
  GtkTheme theme_;
};

}  // namespace wisp::gtk
