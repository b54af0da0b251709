#pragma once
// The root of the backend contract, and its application-level services.
//
// One backend per process. The core calls `Init` once on the UI thread, then
// `Signal` once and `Run`; the backend calls `AppHandler::Ready` once its loop
// runs. Callable from any thread: `Signal`, `Wake`, `IsMainThread`, `Name` and the
// service accessors (`App`, `Clipboard`, `Dialogs`, `Network`, `NowPlaying`,
// `Power`, `Screen`, `Secrets`, `Shell`, `Theme`). Everything else, including the
// operations of the returned services, is called on the UI thread.
//
// Loop protocol:
// - `Signal` asks for one later `AppHandler::Dispatch` on the UI thread and never
//   blocks; signals that arrive while one is pending may be merged into one.
// - `Step` runs one pass of the native loop: it handles what is pending, or waits
//   a short time (at most 500 ms) when nothing is, and returns early on `Wake`. A
//   quit request met inside `Step` is kept so that the outer `Run` still ends.
// - `Quit` makes `Run` return once the current native event has been handled.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/app_handler.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/records.h"
#include "platform/services.h"

namespace wisp::platform {

class AppController {
 public:
  virtual ~AppController() = default;

  virtual void Activate() = 0;
  virtual Status AddRecentDocument(const std::string& path) = 0;
  virtual void AllowForeground() = 0;
  virtual std::string Badge() = 0;
  virtual int64_t Bounce(bool critical) = 0;
  virtual void CancelBounce(int64_t request) = 0;
  virtual void ClearBrowsingData(std::shared_ptr<DataStore> store, SiteData kinds,
                                 std::function<void(std::optional<Error>)> done) = 0;
  virtual void ClearCookies(std::shared_ptr<DataStore> store, std::function<void(std::optional<Error>)> done) = 0;
  virtual Status ClearRecentDocuments() = 0;
  // The compiled value is opaque to the core; it only hands it to Page::SetContentRules.
  virtual void CompileContentRules(const std::string& a, const std::string& b, const std::string& c,
                                   std::function<void(std::shared_ptr<const void>, std::optional<Error>)> done) = 0;
  virtual void DeleteCookie(std::shared_ptr<DataStore> store, const CookieKey& key,
                            std::function<void(std::optional<Error>)> done) = 0;
  virtual void Hide() = 0;
  virtual bool IsActive() = 0;
  virtual bool IsHidden() = 0;
  virtual bool IsURLSchemeRegistered(const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual void ListCookies(std::shared_ptr<DataStore> store, const std::string& url,
                           std::function<void(std::vector<Cookie>, std::optional<Error>)> done) = 0;
  virtual Result<std::shared_ptr<DataStore>> NewDataStore(const DataStoreOptions& options) = 0;
  virtual bool OpenAtLogin(const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual bool OpenedAtLogin() = 0;
  // None when the program runs unpackaged.
  virtual std::optional<PackageInfo> Package() = 0;
  // The user's preferred language tags, in order.
  virtual std::vector<std::string> PreferredLanguages() = 0;
  virtual platform::Region Region() = 0;
  virtual Status RegisterURLScheme(const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual bool SaveLocale(const std::string& tag) = 0;
  // None makes the core read its own locale file.
  virtual std::optional<std::string> SavedLocale() = 0;
  virtual void SetActivationPolicy(const std::string& policy) = 0;
  virtual void SetBadge(const std::string& label) = 0;
  virtual void SetCookie(std::shared_ptr<DataStore> store, const platform::Cookie& cookie,
                         std::function<void(std::optional<Error>)> done) = 0;
  virtual Status SetDockIcon(const Bytes& png) = 0;
  virtual void SetDockMenu(std::shared_ptr<const Menu> menu) = 0;
  virtual Status SetJumpList(const platform::JumpList& list) = 0;
  // The languages web content should announce, and whether the interface runs right to left.
  virtual void SetLanguages(const std::vector<std::string>& tags, bool right_to_left) = 0;
  virtual Status SetOpenAtLogin(bool enable, const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual void ShowAboutPanel(const AboutPanelOptions& options) = 0;
  virtual void Unhide() = 0;
  virtual Status UnregisterURLScheme(const std::string& a, const std::string& b, const std::string& c) = 0;
  virtual void WithActivationToken(const std::string& token, std::function<void()> fn) = 0;
};

class Backend {
 public:
  virtual ~Backend() = default;

  virtual AppController& App() = 0;
  virtual Result<std::vector<platform::Application>> Applications() = 0;
  virtual platform::Clipboard& Clipboard() = 0;
  virtual platform::Dialogs& Dialogs() = 0;
  // Prepares the backend and keeps `handler` for every later callback. UI thread, once.
  virtual Status Init(AppHandler* handler, const AppOptions& options) = 0;
  // True on the UI thread (the process's first thread) only. Any thread.
  virtual bool IsMainThread() = 0;
  // A short identifier such as "windows/webview2". Any thread.
  virtual std::string Name() = 0;
  virtual platform::Network& Network() = 0;
  virtual Result<std::shared_ptr<FileWatch>> NewFileWatch(std::function<void(FileWatchNotice)> notify) = 0;
  virtual Result<std::shared_ptr<platform::Tray>> NewTray(const std::string& id, std::shared_ptr<TrayHandler> handler) = 0;
  // A native window with its web page or surface, created hidden.
  virtual Result<std::shared_ptr<Window>> NewWindow(const WindowOptions& options,
                                                    std::shared_ptr<WindowHandler> handler) = 0;
  virtual bool NotificationsSupported() = 0;
  virtual platform::NowPlaying& NowPlaying() = 0;
  // Shows a context menu and returns when it is dismissed. `at` is in DIPs relative
  // to the window's content area; none means the cursor position.
  virtual void PopupMenu(std::shared_ptr<const Menu> menu, std::shared_ptr<Window> window,
                         std::optional<Point> at) = 0;
  virtual platform::Power& Power() = 0;
  virtual void Quit() = 0;
  virtual Status RegisterHotkey(int64_t id, const std::string& accelerator, const std::string& description) = 0;
  virtual void RemoveAllNotifications() = 0;
  virtual void RemoveNotification(const std::string& id) = 0;
  virtual Status ReplaceFile(const std::string& destination, const std::string& source) = 0;
  // Runs the native loop on the UI thread until Quit.
  virtual Status Run() = 0;
  virtual platform::Screen& Screen() = 0;
  virtual platform::Secrets& Secrets() = 0;
  // Installs the application menu for all windows; none removes it.
  virtual void SetApplicationMenu(std::shared_ptr<const Menu> menu) = 0;
  virtual platform::Shell& Shell() = 0;
  virtual void ShowNotification(const platform::Notification& notification,
                                std::function<void(std::optional<Error>)> done) = 0;
  // Asks for one Dispatch on the UI thread. Any thread; never blocks.
  virtual void Signal() = 0;
  // One pass of the native loop; UI thread only.
  virtual void Step() = 0;
  virtual platform::Theme& Theme() = 0;
  virtual void UnregisterHotkey(int64_t id) = 0;
  // Refreshes one item of an installed menu in place.
  virtual void UpdateMenuItem(std::shared_ptr<const MenuItem> item) = 0;
  // Makes a waiting Step return. Any thread.
  virtual void Wake() = 0;
  virtual bool WebViewAvailable() = 0;
};

}  // namespace wisp::platform
