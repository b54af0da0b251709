/*
 * Implements each service interface with inline bodies that do nothing or return an empty value,
 * false, nullopt or Unsupported(). BaseBackend collects them by owning one member of each service
 * and handing out references to it from its accessors. Operations that answer through a callback
 * are defined in base_backend.cpp so that `done` is still called. A derived backend can override
 * single methods or whole accessors, and the references stay valid as long as the backend object
 * lives.
 */
#pragma once
// A backend that offers nothing: every operation answers its zero value or
// `Unsupported()` ("not supported on this platform"), and every service accessor
// returns a service that does the same. A real backend derives from it and
// overrides only what it offers; it must at least provide `Init`, `IsMainThread`,
// `Run`, `Quit`, `Signal`, `Step` and `Wake`, which are left abstract here.

#include "platform/backend.h"

namespace wisp::platform {

// Every query answers as if the application were inactive, unpackaged and had no saved settings.
// Status-returning actions report Unsupported(), while void actions are ignored.
class BaseAppController : public AppController {
 public:
  void Activate() override {}
  Status AddRecentDocument(const std::string&) override { return Unsupported(); }
  void AllowForeground() override {}
  std::string Badge() override { return {}; }
  // Returns 0 as the request; CancelBounce ignores any request it gets, including that 0.
  int64_t Bounce(bool) override { return 0; }
  void CancelBounce(int64_t) override {}
  void ClearBrowsingData(std::shared_ptr<DataStore>, SiteData, std::function<void(std::optional<Error>)> done) override;
  void ClearCookies(std::shared_ptr<DataStore>, std::function<void(std::optional<Error>)> done) override;
  Status ClearRecentDocuments() override { return Unsupported(); }
  void CompileContentRules(const std::string&, const std::string&, const std::string&,
                           std::function<void(std::shared_ptr<const void>, std::optional<Error>)> done) override;
  void DeleteCookie(std::shared_ptr<DataStore>, const CookieKey&, std::function<void(std::optional<Error>)> done) override;
  void Hide() override {}
  // IsActive and IsHidden are both false, so the application reads as neither active nor hidden.
  bool IsActive() override { return false; }
  bool IsHidden() override { return false; }
  bool IsURLSchemeRegistered(const std::string&, const std::string&, const std::string&) override { return false; }
  void ListCookies(std::shared_ptr<DataStore>, const std::string&,
                   std::function<void(std::vector<Cookie>, std::optional<Error>)> done) override;
  // Result converts from the Unsupported() error, so no store is ever created here.
  Result<std::shared_ptr<DataStore>> NewDataStore(const DataStoreOptions&) override { return Unsupported(); }
  bool OpenAtLogin(const std::string&, const std::string&, const std::string&) override { return false; }
  bool OpenedAtLogin() override { return false; }
  std::optional<PackageInfo> Package() override { return std::nullopt; }
  std::vector<std::string> PreferredLanguages() override { return {}; }
  platform::Region Region() override { return {}; }
  Status RegisterURLScheme(const std::string&, const std::string&, const std::string&) override { return Unsupported(); }
  bool SaveLocale(const std::string&) override { return false; }
  std::optional<std::string> SavedLocale() override { return std::nullopt; }
  void SetActivationPolicy(const std::string&) override {}
  void SetBadge(const std::string&) override {}
  void SetCookie(std::shared_ptr<DataStore>, const platform::Cookie&, std::function<void(std::optional<Error>)> done) override;
  Status SetDockIcon(const Bytes&) override { return Unsupported(); }
  void SetDockMenu(std::shared_ptr<const Menu>) override {}
  Status SetJumpList(const platform::JumpList&) override { return Unsupported(); }
  void SetLanguages(const std::vector<std::string>&, bool) override {}
  Status SetOpenAtLogin(bool, const std::string&, const std::string&, const std::string&) override { return Unsupported(); }
  void ShowAboutPanel(const AboutPanelOptions&) override {}
  void Unhide() override {}
  Status UnregisterURLScheme(const std::string&, const std::string&, const std::string&) override { return Unsupported(); }
  void WithActivationToken(const std::string&, std::function<void()> fn) override;
};

// Reads return empty text, HTML or image bytes rather than errors. Text and HTML writes are
// dropped without notice, while data and image writes report Unsupported().
class BaseClipboard : public platform::Clipboard {
 public:
  std::vector<std::string> AvailableFormats() override { return {}; }
  void Clear() override {}
  void Close() override {}
  // Flush succeeds with an empty Status, since nothing was ever written to flush.
  Status Flush() override { return {}; }
  std::vector<transfer::Format> Formats() override { return {}; }
  Result<std::shared_ptr<transfer::Data>> ReadData(const std::vector<transfer::Format>&) override { return Unsupported(); }
  std::string ReadHTML() override { return {}; }
  Bytes ReadImage() override { return {}; }
  std::string ReadText() override { return {}; }
  // No watcher is installed, so the given callback is never called and no stop function is
  // returned.
  Result<std::function<void()>> WatchChanges(std::function<void()>) override { return Unsupported(); }
  Status WriteData(std::shared_ptr<const transfer::Data>, bool, std::function<void()>) override { return Unsupported(); }
  void WriteHTML(const std::string&) override {}
  Status WriteImage(const Bytes&) override { return Unsupported(); }
  void WriteText(const std::string&) override {}
};

class BaseDialogs : public platform::Dialogs {
 public:
  void ShowMessageBox(std::shared_ptr<Window>, const MessageBoxOptions&,
                      std::function<void(MessageBoxResult, std::optional<Error>)> done) override;
  void ShowOpenDialog(std::shared_ptr<Window>, const OpenDialogOptions&,
                      std::function<void(std::vector<std::string>, std::optional<Error>)> done) override;
  void ShowSaveDialog(std::shared_ptr<Window>, const SaveDialogOptions&,
                      std::function<void(std::string, std::optional<Error>)> done) override;
};

// Opening, previewing, trashing and icon lookups report Unsupported(). Beep and ShowItemInFolder
// have no result to report and do nothing.
class BaseShell : public platform::Shell {
 public:
  void Beep() override {}
  Result<platform::Application> DefaultApp(const std::string&) override { return Unsupported(); }
  Result<Bytes> FileIcon(const std::string&, int64_t) override { return Unsupported(); }
  Status OpenApplication(const std::string&) override { return Unsupported(); }
  Status OpenExternal(const std::string&) override { return Unsupported(); }
  Status OpenPath(const std::string&) override { return Unsupported(); }
  Status PreviewItem(const std::string&) override { return Unsupported(); }
  void ShowItemInFolder(const std::string&) override {}
  Status TrashItem(const std::string&) override { return Unsupported(); }
  Result<std::string> TrashItemResult(const std::string&) override { return Unsupported(); }
  Result<Bytes> TypeIcon(const std::string&, int64_t) override { return Unsupported(); }
};

// Reports a light theme with default-constructed font rendering and preferences and an empty UI
// font name. SetSource is ignored.
class BaseTheme : public platform::Theme {
 public:
  platform::FontRendering FontRendering() override { return {}; }
  bool IsDark() override { return false; }
  platform::Preferences Preferences() override { return {}; }
  void SetSource(const std::string&) override {}
  std::string UIFont() override { return {}; }
};

class BaseScreen : public platform::Screen {
 public:
  // The display list is empty, so there are zero displays to choose from.
  Point CursorPoint() override { return {}; }
  std::vector<Display> Displays() override { return {}; }
};

class BasePower : public platform::Power {
 public:
  Duration IdleTime() override { return {}; }
  // Returns a callable no-op release function instead of an empty one, so a caller can call what
  // it got without checking it first.
  std::function<void()> KeepAwake(bool, const std::string&) override { return [] {}; }
  std::function<void()> KeepRunning(const std::string&) override { return [] {}; }
  bool OnBattery() override { return false; }
  void Watch() override {}
};

class BaseNetwork : public platform::Network {
 public:
  // Returns a default-constructed NetworkStatus, and Watch starts nothing.
  NetworkStatus Status() override { return {}; }
  void Watch() override {}
};

class BaseSecrets : public platform::Secrets {
 public:
  wisp::Status DeleteSecret(const std::string&, const std::string&) override { return Unsupported(); }
  Result<Bytes> Secret(const std::string&, const std::string&) override { return Unsupported(); }
  wisp::Status SetSecret(const std::string&, const std::string&, const Bytes&) override { return Unsupported(); }
};

class BaseNowPlaying : public platform::NowPlaying {
 public:
  void Set(const std::optional<NowPlayingInfo>&) override {}
};

// Owns one instance of each base service below. Every accessor returns a reference to that member,
// so repeated calls return the same object for the backend's lifetime.
class BaseBackend : public Backend {
 public:
  AppController& App() override { return app_; }
  Result<std::vector<platform::Application>> Applications() override { return Unsupported(); }
  platform::Clipboard& Clipboard() override { return clipboard_; }
  platform::Dialogs& Dialogs() override { return dialogs_; }
  std::string Name() override { return "base"; }
  platform::Network& Network() override { return network_; }
  Result<std::shared_ptr<FileWatch>> NewFileWatch(std::function<void(FileWatchNotice)>) override { return Unsupported(); }
  Result<std::shared_ptr<platform::Tray>> NewTray(const std::string&, std::shared_ptr<TrayHandler>) override {
    return Unsupported();
  }
  Result<std::shared_ptr<Window>> NewWindow(const WindowOptions&, std::shared_ptr<WindowHandler>) override {
    return Unsupported();
  }
  // False, matching ShowNotification, which fails through its callback.
  bool NotificationsSupported() override { return false; }
  platform::NowPlaying& NowPlaying() override { return now_playing_; }
  // Returns at once: with nothing shown, the menu counts as dismissed immediately.
  void PopupMenu(std::shared_ptr<const Menu>, std::shared_ptr<Window>, std::optional<Point>) override {}
  platform::Power& Power() override { return power_; }
  Status RegisterHotkey(int64_t, const std::string&, const std::string&) override { return Unsupported(); }
  void RemoveAllNotifications() override {}
  void RemoveNotification(const std::string&) override {}
  Status ReplaceFile(const std::string&, const std::string&) override { return Unsupported(); }
  platform::Screen& Screen() override { return screen_; }
  platform::Secrets& Secrets() override { return secrets_; }
  void SetApplicationMenu(std::shared_ptr<const Menu>) override {}
  platform::Shell& Shell() override { return shell_; }
  void ShowNotification(const platform::Notification&, std::function<void(std::optional<Error>)> done) override;
  platform::Theme& Theme() override { return theme_; }
  void UnregisterHotkey(int64_t) override {}
  void UpdateMenuItem(std::shared_ptr<const MenuItem>) override {}
  // False, together with NewWindow failing, so this backend offers no web content.
  bool WebViewAvailable() override { return false; }

 private:
  // Declaration order only fixes construction and destruction order; none of these members refers
  // to another.
  BaseAppController app_;
  BaseClipboard clipboard_;
  BaseDialogs dialogs_;
  BaseNetwork network_;
  BaseNowPlaying now_playing_;
  BasePower power_;
  BaseScreen screen_;
  BaseSecrets secrets_;
  BaseShell shell_;
  BaseTheme theme_;
};

}  // namespace wisp::platform
