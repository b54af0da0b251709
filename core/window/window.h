#pragma once
// Window: the core's handle on one top-level native window and the page it
// shows. `NewWindow` creates it once the application is ready; the core keeps
// it in a process-wide registry, forwards every operation to the backend's
// native window on the UI thread, turns the backend's callbacks into events and
// tears it down when it closes. The window owns its Page, which keeps what
// belongs to the document (trust, handlers, its listeners; page_state.h).
//
// Every public operation may be called from any thread: it runs on the UI
// thread and the caller waits. Once the window is closed, setters do nothing,
// getters answer zero values and page operations that return errors answer
// "wisp: window has been destroyed". After the UI-thread queue has shut down,
// calls return at once with the same zero values.
//
// Keeps the JSON layer out: page evaluation with decoding is page_eval.h.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/context.h"
#include "base/result.h"
#include "core/app/colour.h"
#include "core/app/events.h"
#include "core/window/fit.h"
#include "core/app/listeners.h"
#include "core/menu/context_menu.h"
#include "core/menu/menu.h"
#include "core/window/page.h"
#include "core/window/window_options.h"
#include "platform/geometry.h"
#include "platform/window.h"

namespace wisp {

class Bridge;
struct PageState;
struct FitLimits;
struct Preferences;
class WindowRegistry;
class WindowHandlerImpl;
class WindowBridgeHost;
class WindowCommandsImpl;
class WindowMenuHooks;

class Window : public std::enable_shared_from_this<Window> {
 public:
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // Identity and relations. Any thread, no waiting.
  int64_t ID() const { return id_; }
  std::shared_ptr<Window> Parent() const { return parent_; }
  bool IsDestroyed() const { return destroyed_.load(); }
  bool IsPanel() const { return panel_; }
  bool IsFlyout() const { return flyout_.has_value(); }
  std::shared_ptr<wisp::Page> Page() const { return page_; }

  void Show();
  void ShowInactive();
  void Hide();
  void Focus();
  void Blur();
  void Center();
  void Minimize();
  void Maximize();
  void Unmaximize();
  void Restore();
  void FlashFrame(bool flash);
  void ToggleMaximize();
  void ToggleFullScreen();

  bool IsVisible();
  bool IsFocused();
  bool IsMinimized();
  bool IsMaximized();
  bool IsFullScreen();
  bool IsResizable();
  bool IsMovable();
  bool IsMinimizable();
  bool IsMaximizable();
  bool IsClosable();
  bool IsAlwaysOnTop();
  bool HasShadow();
  bool IgnoresMouseEvents();
  double Opacity();
  double CornerRadius();
  uintptr_t NativeHandle();

  void SetFullScreen(bool on);
  void SetResizable(bool on);
  void SetMovable(bool on);
  void SetMinimizable(bool on);
  void SetMaximizable(bool on);
  void SetClosable(bool on);
  void SetAlwaysOnTop(bool on);
  void SetHasShadow(bool on);
  void SetIgnoreMouseEvents(bool on);
  void SetSkipTaskbar(bool on);
  void SetVisibleOnAllWorkspaces(bool on);
  void SetContentProtection(bool on);
  void SetAutoHideMenuBar(bool on);

  Rectangle Bounds();
  Rectangle ContentBounds();
  void SetBounds(Rectangle r);
  void SetContentBounds(Rectangle r);
  std::pair<int64_t, int64_t> Size();
  std::pair<int64_t, int64_t> ContentSize();
  std::pair<int64_t, int64_t> Position();
  void SetSize(int64_t width, int64_t height);
  void SetContentSize(int64_t width, int64_t height);
  void SetPosition(int64_t x, int64_t y);
  void SetMinimumSize(int64_t width, int64_t height);
  void SetMaximumSize(int64_t width, int64_t height);
  // Moves a flyout's anchor and places it beside the new one; other windows
  // have no anchor and ignore it.
  void SetAnchor(Rectangle anchor);

  // The title is stored here and shown with "*" in front while the document is edited.
  void SetTitle(const std::string& title);
  std::string Title();
  void SetDocumentEdited(bool edited);
  bool IsDocumentEdited();
  void SetRepresentedFile(const std::string& path);
  std::string RepresentedFile();

  void SetOpacity(double opacity);  // clamped to [0, 1]
  // Parsed first; a parse error is returned and nothing changes.
  Status SetBackgroundColor(const std::string& text);
  Status SetVibrancyTint(const std::string& text);
  void SetVibrancy(const std::string& name);
  void SetWindowButtonsTheme(const std::string& source);  // "" means "system"
  void SetActiveAppearance(bool active);
  // Rectangles with a width or height <= 0 are dropped; none takes input everywhere.
  void SetInputRegion(const std::optional<std::vector<Rectangle>>& region);
  void SetProgressBar(ProgressBar bar);
  Status SetIcon(const platform::Bytes& png);
  Status SetThumbBar(const std::vector<platform::ThumbButton>& buttons);

  // The window's own menu bar; none removes it. The menu is installed as a
  // snapshot and again whenever the installed menus are refreshed.
  void SetMenu(std::shared_ptr<wisp::Menu> menu);
  std::shared_ptr<wisp::Menu> Menu();

  // Close asks the close listeners first; Destroy does not.
  void Close();
  void Destroy();
  // Posts `fn` to the UI thread without waiting.
  void Update(std::function<void()> fn);

  Remover OnClose(std::function<void(CloseEvent&)> fn);
  Remover OnClosed(std::function<void()> fn);
  Remover OnFocus(std::function<void()> fn);
  Remover OnBlur(std::function<void()> fn);
  Remover OnShow(std::function<void()> fn);
  Remover OnHide(std::function<void()> fn);
  Remover OnReadyToShow(std::function<void()> fn);
  Remover OnResize(std::function<void()> fn);
  Remover OnMove(std::function<void()> fn);
  Remover OnMaximize(std::function<void()> fn);
  Remover OnUnmaximize(std::function<void()> fn);
  Remover OnMinimize(std::function<void()> fn);
  Remover OnRestore(std::function<void()> fn);
  Remover OnEnterFullScreen(std::function<void()> fn);
  Remover OnLeaveFullScreen(std::function<void()> fn);
  Remover OnFileDrop(std::function<void(const FileDropEvent&)> fn);

  // Whether the page is drawn as active (the "wisp:window-active" event). UI thread.
  bool DrawnActive() const { return active_; }

  // For the framework's own layers (content, menus, services). UI thread.
  std::shared_ptr<platform::Window> NativeOrNull() const { return native_; }
  bool IsContentWindow() const { return content_; }
  std::shared_ptr<Bridge> BridgeOf() const { return bridge_; }
  // The key its frame is remembered under ("" for none) and its development
  // slot (0 for none); fixed at creation (window_state.h). Any thread.
  const std::string& StateKey() const { return state_key_; }
  int DevSlot() const { return dev_slot_; }

 private:
  friend class WindowRegistry;
  friend class WindowHandlerImpl;
  friend class WindowBridgeHost;
  friend class WindowMenuHooks;
  friend std::shared_ptr<Window> CreateWindowOnUI(const WindowOptions&, std::optional<Background>,
                                                  std::optional<Background>, uintptr_t);
  friend std::shared_ptr<Window> NewWindow(const WindowOptions& options);
  friend bool DrawnActive(const Window& w, const Window* focused);

  Window() = default;

  // The hop onto the UI thread of every forwarded operation (window_internal.h).
  friend struct NativeHop;

  // UI-thread helpers. `native_` is touched on the UI thread only.
  template <class F>
  void Run(F fn);
  template <class F>
  auto Get(F fn);
  void Settle();
  void ShowNow(bool inactive);
  void HideNow();
  bool CloseNow();    // false when a listener refused
  void DestroyNow();
  void Teardown();
  void SendTitle();
  std::string ShownTitle() const;
  void ResetPageState();
  void FireReadyToShow();
  // The page's own state (page_state.h); every window has a page.
  PageState& PageData() const { return page_->State(); }
  // The page zoom changed (to `zoom`, or to what the native page reports).
  void ZoomChangedNow(std::optional<double> zoom = std::nullopt);
  // The scripts every new document of this window gets, built from the window's
  // current state (the fit limits follow the zoom).
  std::vector<platform::UserScript> PageUserScripts() const;
  // The page is told the native title-bar band only when the window hides the
  // native title bar (frameless, or a hidden title-bar style).
  bool HidesNativeTitleBar() const { return frameless_ || hidden_title_bar_; }
  void SendTitleBarTo(Bridge& bridge, bool hold);
  // The theme preferences changed to `prefs` (read once for every window):
  // new documents get the new preferences script and the current page the
  // "wisp:preferences" event, unless the page has these preferences already.
  void SendPreferencesNow(const std::shared_ptr<const Preferences>& prefs);
  // The shown locale changed: new documents get the new configuration and the
  // current page "wisp:locale" (content windows get neither).
  void SendLocaleNow();
  // Sizes the window to a measurement of its page (fit to content); RefitNow
  // uses the last measurement, when one has arrived.
  void FitNow(const FitMeasure& measure);
  void RefitNow();
  // The fit limits as the page sees them (page pixels); only with `fit_`.
  FitLimits PageFitLimitsNow() const;
  // Flyouts: records the requested size (each side at least 1) and places it.
  void SetFlyoutSizeNow(platform::Size size);
  void PlaceFlyoutNow();
  // Re-places the flyouts whose parent is this window (it moved or resized).
  void PlaceChildFlyoutsNow();

  // Identity.
  int64_t id_ = 0;
  std::shared_ptr<Window> parent_;
  std::string state_key_;
  int dev_slot_ = 0;

  // Flyout: its placement record and the size it keeps.
  std::optional<platform::Flyout> flyout_;
  platform::Size flyout_size_;

  // Shape and activity.
  bool panel_ = false;
  bool transparent_ = false;
  bool frameless_ = false;
  bool active_ = true;
  bool focus_known_ = false;
  bool keep_active_ = false;

  // Fit to content, present only for windows that fit their page.
  struct FitState {
    platform::Size min, max;  // 0 = no limit
    double zoom = 1;          // the page zoom, kept current
    platform::Size size;      // what the last fit produced
    FitMeasure content;       // the page's last measurement
    bool told = false;        // a measurement has arrived
  };
  std::optional<FitState> fit_;

  // Hosting and page.
  std::shared_ptr<wisp::Page> page_;
  bool content_ = false;
  std::string preload_;
  bool preload_all_frames_ = false;
  std::shared_ptr<Bridge> bridge_;
  std::shared_ptr<WindowBridgeHost> bridge_host_;
  std::shared_ptr<WindowHandlerImpl> handler_;
  std::shared_ptr<WindowCommandsImpl> commands_;

  std::shared_ptr<platform::Window> native_;
  std::atomic<bool> destroyed_{false};
  bool torn_down_ = false;
  bool ready_show_ = false;
  bool show_later_ = false;

  std::optional<Background> background_;
  std::optional<Background> vibrancy_tint_;
  bool hidden_title_bar_ = false;
  std::shared_ptr<const Preferences> preferences_;  // what the preferences script tells new documents
  size_t thumb_count_ = 0;

  // Menus (UI thread): the menu bar; what the page runtime last reported of a
  // right-clicked element (kept only while the page has context-menu
  // listeners); the context menu last shown, so that its items stay reachable.
  std::shared_ptr<wisp::Menu> menu_;
  std::optional<PageContextTarget> context_target_;
  std::shared_ptr<wisp::Menu> shown_context_menu_;
  // Installs a snapshot of `menu_` in the native window.
  void InstallMenuNow();

  std::string title_;
  std::string represented_file_;
  bool document_edited_ = false;

  Listeners<CloseEvent&> on_close_;
  Listeners<> on_closed_, on_focus_, on_blur_, on_show_, on_hide_, on_ready_to_show_, on_resize_, on_move_,
      on_maximize_, on_unmaximize_, on_minimize_, on_restore_, on_enter_full_screen_, on_leave_full_screen_;
  Listeners<const FileDropEvent&> on_file_drop_;
};

// Creates a window. From the UI thread before the application is ready it
// stops the program; from another thread it waits for readiness. Never none:
// when the UI-thread queue has already shut, the window comes back destroyed.
std::shared_ptr<Window> NewWindow(const WindowOptions& options);

// The live windows in creation order (a copy). Any thread.
std::vector<std::shared_ptr<Window>> Windows();
// The window that last reported focus and has not lost it since, or none.
std::shared_ptr<Window> FocusedWindow();

}  // namespace wisp
