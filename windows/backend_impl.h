#pragma once
// The Windows backend's object, shared by the files of this folder (not by the
// core, which sees platform::Backend only).
//
// It owns the UI thread's native side: the apartment, the window classes, the
// hidden application window that receives the backend's private messages and
// the system's broadcasts, the message pump, and the one window procedure of
// every class, which hands each message to the object that registered its
// window (AddRoute).
//
// UI thread, except where a member says "Any thread".

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/base_backend.h"
#include "platform/extensions.h"
#include "windows/app_controller.h"
#include "windows/dialogs.h"
#include "windows/menus.h"
#include "windows/shell.h"
#include "windows/theme.h"
#include "windows/screen.h"

namespace wisp::windows {

class Environment;  // windows/environment.h

// Window class names, all registered by Init with the shared window procedure.
inline constexpr wchar_t kAppClass[] = L"WispApp";              // the hidden application window
inline constexpr wchar_t kWindowClass[] = L"WispWindow";        // every native window
inline constexpr wchar_t kCaptionClass[] = L"WispCaption";      // caption bars of frameless windows
inline constexpr wchar_t kShadowClass[] = L"WispFlyoutShadow";  // shadow windows of flyouts

// Private messages of the application window (above WM_APP).
inline constexpr UINT kMsgSignal = 0x8001;        // Signal: run the core's Dispatch
inline constexpr UINT kMsgWake = 0x8002;          // Wake: only ends a wait
inline constexpr UINT kMsgTray = 0x8003;          // tray icon event: id, event in LOWORD(lParam)
inline constexpr UINT kMsgReady = 0x8004;         // Run posts it once: the handler's Ready
inline constexpr UINT kMsgDeviceRemoved = 0x8005; // composition device lost; wParam: the event handle
inline constexpr UINT kMsgNetwork = 0x8007;       // network status changed
inline constexpr UINT kMsgCookieViewClose = 0x8008;
inline constexpr UINT kMsgTrayAddAll = 0x8009;    // add every tray not yet added
inline constexpr UINT kMsgPosted = 0x800A;        // Post: run the posted functions

// Who handles a window's messages. The shared window procedure asks the
// window's target and falls back to DefWindowProcW when it answers none.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  // The message's result when handled; none passes it to DefWindowProcW.
  virtual std::optional<LRESULT> OnMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) = 0;

  // What the application controller asks of a native window (kWindow routes).
  // False for a flyout that cannot take the focus: Activate skips it.
  virtual bool Activatable() { return true; }
  // Shows the window without activating it (Unhide).
  virtual void ShowInactive(HWND hwnd);
};

// What a route stands for; a message for a window is offered to its routes in
// this order (a window has at most one in practice).
enum class RouteKind { kWindow, kCaption, kTopEdge, kSurface };

class WinBackend final : public platform::BaseBackend, public platform::ExitBackend, public platform::WindowStateBackend {
 public:
  WinBackend();
  ~WinBackend() override;

  // The backend Init published; null before Init and after it is destroyed. Any thread.
  static WinBackend* Current();

  // platform::Backend
  platform::AppController& App() override { return app_; }
  platform::Dialogs& Dialogs() override { return dialogs_; }
  platform::Shell& Shell() override { return shell_; }
  platform::Theme& Theme() override { return theme_; }
  platform::Screen& Screen() override { return screen_; }  // any thread
  Status Init(platform::AppHandler* handler, const platform::AppOptions& options) override;
  bool IsMainThread() override;  // any thread
  std::string Name() override { return "windows/webview2"; }
  void Quit() override;
  Status Run() override;
  void Signal() override;  // any thread
  void Step() override;
  void Wake() override;  // any thread

  // Menus (backend_menus.cpp). UI thread.
  void SetApplicationMenu(std::shared_ptr<const platform::Menu> menu) override;
  void UpdateMenuItem(std::shared_ptr<const platform::MenuItem> item) override;
  void PopupMenu(std::shared_ptr<const platform::Menu> menu, std::shared_ptr<platform::Window> window,
                 std::optional<platform::Point> at) override;
  // The application menu windows without a menu of their own show (or none).
  std::shared_ptr<const platform::Menu> ApplicationMenu() const { return app_menu_.Current(); }
  WinMenus& Menus() { return menus_; }

  // platform::ExitBackend: destroys every window of the backend; no callback
  // reaches the core afterwards.
  void Exiting() override;

  // platform::WindowStateBackend: a saved pixel frame on today's monitors
  // (window_state_math.h). UI thread.
  bool RestoreWindowState(platform::WindowOptions& options, const platform::Rect& pixels) override;

  // A native window with its web view (started once the environment is ready). UI thread.
  Result<std::shared_ptr<platform::Window>> NewWindow(const platform::WindowOptions& options,
                                                      std::shared_ptr<platform::WindowHandler> handler) override;
  // Any thread.
  bool WebViewAvailable() override;
  // The one WebView2 environment every web view of the process shares (made by Init).
  Environment& WebViewEnvironment() { return *environment_; }

  // The hidden application window; null before Init and after Exiting. Any thread.
  HWND AppHwnd() const { return app_hwnd_.load(std::memory_order_acquire); }
  // Runs `fn` on the UI thread from the pump, in posting order. Any thread.
  // False when there is no application window to run it (before Init, after
  // Exiting); `fn` is then dropped.
  bool Post(std::function<void()> fn);
  // Exiting has run. Any thread.
  bool IsExiting() const { return exiting_.load(std::memory_order_acquire); }
  bool IsRunning() const { return running_; }

  platform::AppHandler* Handler() const { return handler_; }
  const std::string& AppName() const { return name_; }
  // Started in the background: windows shown inactive go behind the foreground window.
  bool Background() const { return background_; }
  // The registered "TaskbarCreated" and "TaskbarButtonCreated" messages (0 before Init).
  UINT TaskbarCreatedMessage() const { return taskbar_created_; }
  UINT TaskbarButtonCreatedMessage() const { return taskbar_button_created_; }

  // Message routing: `target` handles the messages of `hwnd` until RemoveRoute
  // (call it before the target goes; WM_NCDESTROY is a good place). Every
  // window of the backend's classes lives on the UI thread, so the routes need
  // no lock.
  void AddRoute(RouteKind kind, HWND hwnd, MessageTarget* target);
  void RemoveRoute(HWND hwnd);
  // The native windows (kWindow routes), in no particular order.
  std::vector<std::pair<HWND, MessageTarget*>> Windows() const;
  bool IsBackendWindow(HWND hwnd) const;

  // The one window procedure of every class.
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

 private:
  std::optional<LRESULT> OnAppMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  void RunPosted();
  Status RegisterClasses();

  platform::AppHandler* handler_ = nullptr;
  std::string name_;
  bool background_ = false;
  std::atomic<HWND> app_hwnd_{nullptr};
  bool running_ = false;
  std::atomic<bool> exiting_{false};
  std::atomic<bool> signaled_{false};
  std::mutex posted_mu_;
  std::vector<std::function<void()>> posted_;
  UINT taskbar_created_ = 0;
  UINT taskbar_button_created_ = 0;
  std::unordered_map<HWND, MessageTarget*> routes_[4];  // by RouteKind

  platform::InstalledMenu app_menu_;  // kept current by UpdateMenuItem
  WinMenus menus_{*this};

  WinAppController app_;
  WinDialogs dialogs_;
  WinShell shell_;
  WinTheme theme_;
  WinScreen screen_;
  std::unique_ptr<Environment> environment_;
};

}  // namespace wisp::windows
