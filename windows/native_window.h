#pragma once
// The backend's top-level window: a Win32 window of class "WispWindow" made from
// the platform `WindowOptions`, hosting one WebView2 control (web_view_host.h).
//
// Created hidden. Every bound that crosses the contract is in device-independent
// pixels (96 per inch), converted with the scale of the monitor the window is on
// (screen_model.h). A frameless window, and a framed one whose title bar is
// hidden, keep the ordinary styles: their frame is taken away by the non-client
// size calculation, the top border is given back by a thin strip child (top
// edge), and a hidden title bar gets a child drawing the three caption buttons
// (caption_bar.h).
//
// By role: native_window.cpp makes the window and holds the simple operations;
// window_messages.cpp answers the window messages; window_frame.cpp holds frame,
// placement, full screen, transparency and backdrop; top_edge.cpp the top strip;
// caption_bar.cpp the caption buttons.
//
// UI thread only. The handler hears `Closed` once, from WM_DESTROY; after that
// every operation is a no-op and messages reach the default procedure.


#include <memory>
#include <optional>
#include <string>

#include "base/result.h"
#include "base/system_dlls.h"
#include "platform/base_window.h"
#include "windows/backend_impl.h"
#include "windows/environment.h"
#include "windows/web_view_host.h"

namespace wisp::windows {

class CaptionBar;

class NativeWindow final : public platform::BaseWindow,
                           public platform::WindowStateWindow,
                           public HostWindow,
                           public MessageTarget,
                           public MenuCommandTarget,
                           public std::enable_shared_from_this<NativeWindow> {
 public:
  // The Win32 window without starting the web view environment; NewNativeWindow
  // starts it first. The web view is created once the environment exists.
  static Result<std::shared_ptr<NativeWindow>> Create(WinBackend& backend, const platform::WindowOptions& options,
                                                      std::shared_ptr<platform::WindowHandler> handler);
  ~NativeWindow() override;

  // Gives the window its web view once `env` exists, or that web view the
  // environment's error once it has failed.
  void StartWebView(Environment& env);

  // MessageTarget: the window's own messages (window_messages.cpp).
  std::optional<LRESULT> OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;
  // The top strip's messages (top_edge.cpp).
  std::optional<LRESULT> TopEdgeMessage(UINT msg, WPARAM wp, LPARAM lp);

  // HostWindow: what the web view host needs from its window.
  HWND Hwnd() override { return hwnd_; }
  platform::WindowHandler& Handler() override { return *h_; }
  const platform::WindowOptions& Options() override { return opts_; }
  bool IsClosed() override { return closed_ || destroying_; }
  RECT ClientRect() override;
  void LayoutTitleBar() override;
  void EnableWebViewChild() override;
  void SetPageFullScreen(bool on) override { SetFullScreenFor(on, false); }
  void StartRetryTimer(UINT ms) override;
  std::string TitleBarScript() override;  // caption_bar.cpp
  bool SeeThrough() override { return opts_.Transparent || !vibrancy_.empty(); }

  // Page: forwarded to the web view host.
  void CallAsyncFunction(const std::string& script,
                         std::function<void(std::string, std::optional<Error>)> done) override;
  bool CanGoBack() override { return host_->CanGoBack(); }
  bool CanGoForward() override { return host_->CanGoForward(); }
  std::vector<std::string> DroppedFiles() override { return host_->DroppedFiles(); }
  void Eval(const std::string& script) override { host_->Eval(script); }
  void GoBack() override { host_->GoBack(); }
  void GoForward() override { host_->GoForward(); }
  bool IsLoading() override { return host_->IsLoading(); }
  void LoadFile(const std::string& path, const std::string&) override { host_->LoadFile(path); }
  void LoadHTML(const std::string& html, const std::string& base_url) override { host_->LoadHTML(html, base_url); }
  void LoadURL(const std::string& url) override { host_->LoadURL(url); }
  void Reload(bool ignore_cache) override { host_->Reload(ignore_cache); }
  void SetUserScripts(const std::vector<platform::UserScript>& scripts) override;
  void StopLoading() override { host_->StopLoading(); }
  std::string URL() override { return host_->URL(); }
  uintptr_t WebViewHandle() override { return host_->WebViewHandle(); }

  // Window (native_window.cpp unless noted).
  void Blur() override;
  platform::Rect Bounds() override;
  void Center() override;
  void Close() override;
  platform::Rect ContentBounds() override;
  double CornerRadius() override;
  void Focus() override;
  uintptr_t Handle() override { return reinterpret_cast<uintptr_t>(hwnd_); }
  bool HasShadow() override { return shadow_; }
  void Hide() override;
  bool IsAlwaysOnTop() override;
  bool IsClosable() override { return closable_; }
  bool IsFocused() override;
  bool IsFullScreen() override { return full_screen_; }
  bool IsMaximizable() override { return HasStyle(WS_MAXIMIZEBOX); }
  bool IsMaximized() override;
  bool IsMinimizable() override { return HasStyle(WS_MINIMIZEBOX); }
  bool IsMinimized() override;
  bool IsMovable() override { return movable_; }
  bool IsResizable() override { return HasStyle(WS_THICKFRAME); }
  bool IsVisible() override;
  void Maximize() override;
  void Minimize() override;
  double Opacity() override { return opacity_; }
  void Restore() override;
  void SetAlwaysOnTop(bool on) override;
  void SetBackgroundColor(platform::Color color) override;
  void SetBounds(platform::Rect bounds) override;
  void SetClosable(bool on) override;
  void SetContentBounds(platform::Rect bounds) override;
  void SetContentProtection(bool on) override;
  void SetFullScreen(bool on) override { SetFullScreenFor(on, true); }  // window_frame.cpp
  void SetHasShadow(bool on) override;                                   // window_frame.cpp
  void SetMaximizable(bool on) override;
  void SetMaximumSize(platform::Size size) override;
  void SetMinimizable(bool on) override;
  void SetMinimumSize(platform::Size size) override;
  void SetMovable(bool on) override { movable_ = on; }
  void SetOpacity(double opacity) override;
  void SetResizable(bool on) override;
  void SetTitle(const std::string& title) override;
  void SetVibrancy(const std::string& material) override;  // window_frame.cpp
  void SetWindowButtonsTheme(const std::string& theme) override;
  void Show() override;
  void ShowInactive() override;
  void StartDrag() override;
  std::string Title() override;
  platform::TitleBar TitleBar() override;  // caption_bar.cpp
  void TitleBarDoubleClicked() override;
  void Unmaximize() override;

  // Menus (window_menu.cpp).
  void SetMenu(std::shared_ptr<const platform::Menu> menu) override;
  void SetAutoHideMenu(bool on) override;
  // Shows `menu` (the window's own or the application menu) as the menu bar.
  void InstallMenu(std::shared_ptr<const platform::Menu> menu);
  // The window has a menu of its own (SetMenu with a menu).
  bool HasOwnMenu() const { return own_menu_; }
  // The menu the window shows, with a single item refreshed (UpdateMenuItem).
  void ApplyMenuItem(const std::shared_ptr<const platform::MenuItem>& item);
  HMENU MenuBar() const { return hmenu_; }
  // Redraws the menu bar when one is shown.
  void RedrawMenuBar();
  // The menu bar as a popup under the title bar, for windows that show no
  // bar (frameless, hidden title bar, full screen); `key` (0: none) opens the
  // item of that mnemonic at once.
  void PopupMenuBar(wchar_t key);
  // A key press: runs the menu bar item bound to it; false when none is.
  bool MenuKey(uint32_t vk, uint8_t mods);
  int64_t TrackContextMenu(const platform::Menu& menu, POINT screen) override;
  // MenuCommandTarget
  bool PerformEditRole(const std::string& role) override;
  void ReportMenuClick(int64_t uid) override;

  // platform::WindowStateWindow: the window rectangle in pixels, as a
  // remembered window state keeps it.
  platform::Rect WindowStateBounds() override;

  // For the caption bar and top strip.
  bool IsFrameless() const { return frameless_; }
  bool HasHiddenTitleBar() const { return hidden_title_bar_; }
  bool IsActiveLook() const { return active_; }
  bool MaximizedOrPending();
  const std::string& ButtonsTheme() const { return buttons_theme_; }
  UINT Dpi();
  // After a change of resizable, minimizable, maximizable or full screen: lay out
  // the strip and the caption bar, and tell the core the title bar changed.
  void CaptionChanged();

 private:
  NativeWindow(WinBackend& backend, const platform::WindowOptions& options,
               std::shared_ptr<platform::WindowHandler> handler);

  bool HasStyle(LONG_PTR bit);
  void ToggleStyle(LONG_PTR bit, bool on);
  void Destroy();
  void CleanUp();  // WM_DESTROY, once
  void ShowCommand(int cmd);

  // window_messages.cpp
  void OnSize(WPARAM kind);
  LRESULT OnNcCalcSize(WPARAM wp, LPARAM lp);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnWindowPosChanging(WINDOWPOS* pos);
  void OnActivate(WPARAM wp);

  // window_frame.cpp
  void PlaceInitially();
  void Place(const RECT& r);
  RECT AddFrame(const RECT& content, UINT dpi);
  void FitContent(int want_w, int want_h);
  int FrameBorder();
  bool FitMaximizedToWork();
  void SetFullScreenFor(bool on, bool by_app);
  void UpdateLayered();
  void ApplyFramePolicy();
  void ExtendGlass(bool force);
  void ClearCaptionColor();
  void ApplyDarkMode();
  void SetCornerPreference();

  // top_edge.cpp
  void NewTopEdge();
  void LayoutTopEdge();
  void ForgetTopEdge();

  WinBackend& b_;
  std::shared_ptr<platform::WindowHandler> h_;
  platform::WindowOptions opts_;
  HWND hwnd_ = nullptr;
  HWND parent_ = nullptr;  // owner window

  int64_t min_w_ = 0, min_h_ = 0, max_w_ = 0, max_h_ = 0;  // DIP, 0 = none
  bool movable_ = true, closable_ = true, frameless_ = false, hidden_title_bar_ = false;
  std::unique_ptr<CaptionBar> caption_;
  HWND top_edge_ = nullptr;
  // Routes the strip's messages to TopEdgeMessage.
  struct TopEdgeRoute final : MessageTarget {
    NativeWindow* w = nullptr;
    std::optional<LRESULT> OnMessage(HWND, UINT msg, WPARAM wp, LPARAM lp) override {
      return w->TopEdgeMessage(msg, wp, lp);
    }
  } top_edge_route_;
  std::string buttons_theme_;
  bool no_redirect_ = false;

  bool full_screen_ = false, full_by_app_ = false, reframing_ = false, show_maximized_ = false;
  std::optional<RECT> placing_;
  struct Saved {
    LONG_PTR style = 0, ex_style = 0;
    WINDOWPLACEMENT placement{};
  } saved_;
  int state_ = 0;  // 0 normal, 1 minimized, 2 maximized

  double opacity_ = 1;
  HBRUSH bg_brush_ = nullptr;
  std::optional<platform::Color> bg_;
  std::string vibrancy_;
  std::optional<MARGINS> glass_;
  bool shadow_ = false;
  bool ignore_mouse_ = false;

  bool active_ = false;
  bool closed_ = false, destroying_ = false;

  std::unique_ptr<WebViewHost> host_;

  // window_menu.cpp
  void AttachMenu();
  void DropMenu();
  // WM_SYSCOMMAND with SC_KEYMENU; none when the default handling applies.
  std::optional<LRESULT> OnKeyMenu(WPARAM wp, LPARAM lp);
  // Around a menu loop (WM_ENTERMENULOOP, WM_EXITMENULOOP): the keyboard
  // goes from the web view to the window and, when the window still has it
  // afterwards, back to the web view.
  void TakeKeyboardForMenus();
  void GiveKeyboardBack();
  bool menus_have_keyboard_ = false;
  HMENU hmenu_ = nullptr;
  platform::InstalledMenu menu_;
  uint32_t menu_owner_ = 0;
  AccelTable accels_;
  bool own_menu_ = false;
  bool auto_hide_menu_ = false;

  friend class CaptionBar;
};

// Backend.NewWindow: starts the backend's web view environment (its failure is
// returned), then makes the window, whose web view follows once the
// environment exists.
Result<std::shared_ptr<platform::Window>> NewNativeWindow(WinBackend& backend, const platform::WindowOptions& options,
                                                          std::shared_ptr<platform::WindowHandler> handler);
// The same with a given environment.
Result<std::shared_ptr<platform::Window>> NewNativeWindow(WinBackend& backend, Environment& environment,
                                                          const platform::WindowOptions& options,
                                                          std::shared_ptr<platform::WindowHandler> handler);

}  // namespace wisp::windows
