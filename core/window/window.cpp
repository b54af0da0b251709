// Creating windows: the option mapping, the first page and the first show.

#include <algorithm>

#include "base/ascii.h"
#include "core/bridge/page_scripts.h"
#include "core/bridge/service.h"
#include "core/scheme/frontend.h"
#include "core/window/page_settings.h"
#include "core/scheme/scheme_serve.h"
#include "core/window/window_internal.h"
#include "core/window/window_state.h"
#include "platform/work_area.h"

namespace wisp {
namespace {


std::optional<Background> ParseOptional(const std::string& text) {
  if (text.empty()) return std::nullopt;
  auto parsed = ParseBackground(text);
  if (!parsed.ok()) return std::nullopt;
  return parsed.Value();
}

// A window opened from a flyout that would be centred opens over the flyout
// instead, kept on the work area of the flyout's display.
void PlaceOverFlyout(platform::WindowOptions& p, const platform::Rect& parent) {
  int64_t x = parent.X + (parent.Width - p.Width) / 2;
  int64_t y = parent.Y + (parent.Height - p.Height) / 2;
  platform::Rect work = platform::WorkAreaFor(parent, App().Backend().Screen().Displays());
  if (work.Width > 0 && work.Height > 0) {
    x = std::max(std::min(x, work.X + work.Width - p.Width), work.X);
    y = std::max(std::min(y, work.Y + work.Height - p.Height), work.Y);
  }
  p.Center = false;
  p.X = x;
  p.Y = y;
}

}  // namespace

std::string AppLocale() { return CurrentLocale(); }


int64_t NextWindowID() {
  static std::atomic<int64_t> next{0};
  return ++next;
}

Window::~Window() = default;

std::vector<platform::UserScript> Window::PageUserScripts() const {
  BridgeConfig config;
  config.Platform = std::string(PlatformName());
  config.WindowID = id_;
  config.Secret = bridge_ ? bridge_->Secret() : std::string();
  config.Locale = AppLocale();
  config.Dir = AppDirection(config.Locale);
  if (fit_) config.Fit = PageFitLimitsNow();
  std::optional<PageScript> pre;
  if (!preload_.empty()) pre = PageScript{preload_, false, preload_all_frames_};
  std::vector<platform::UserScript> out;
  Preferences prefs = preferences_ ? *preferences_ : Preferences{};
  for (auto& s : PageScripts(config, prefs, pre)) out.push_back({s.Source, s.AtDocumentEnd, s.AllFrames});
  return out;
}

platform::WindowOptions BackendOptions(const WindowOptions& o, const std::optional<Background>& background,
                                       const std::optional<Background>& tint, bool is_dark,
                                       const std::string& app_name) {
  platform::WindowOptions p;
  p.OwnScene = o.OwnScene;
  p.Title = o.Title.empty() ? app_name : o.Title;
  p.Width = o.Width > 0 ? o.Width : 800;
  p.Height = o.Height > 0 ? o.Height : 600;
  p.UseContentSize = o.UseContentSize;
  p.X = o.X;
  p.Y = o.Y;
  p.Center = o.X == 0 && o.Y == 0;
  p.MinSize = {std::max<int64_t>(o.MinWidth, 0), std::max<int64_t>(o.MinHeight, 0)};
  p.MaxSize = {std::max<int64_t>(o.MaxWidth, 0), std::max<int64_t>(o.MaxHeight, 0)};
  p.ConsumeActivationClick = o.ConsumeActivationClick;
  p.Frameless = o.Frameless;
  p.TitleBarStyle = o.TitleBarStyle;
  p.TrafficLightPosition = o.TrafficLightPosition;
  p.TitleBarHeight = std::max<int64_t>(o.TitleBarHeight, 0);
  p.HideWindowButtons = o.HideWindowButtons;
  p.Resizable = !o.DisableResize;
  p.Movable = !o.DisableMove;
  p.Minimizable = !o.DisableMinimize;
  p.Maximizable = !o.DisableMaximize;
  p.Closable = !o.DisableClose;
  p.Fullscreenable = !o.DisableFullScreen;
  p.HasShadow = !o.DisableShadow;
  p.Focusable = true;
  p.AlwaysOnTop = o.AlwaysOnTop;
  p.FullScreen = o.FullScreen;
  p.Maximized = o.Maximized;
  p.SkipTaskbar = o.SkipTaskbar;
  p.AutoHideMenu = o.AutoHideMenuBar;
  p.Transparent = o.Transparent;
  if (background && !o.Transparent) p.BackgroundColor = background->For(is_dark);
  p.Vibrancy = o.Vibrancy;
  if (tint) p.VibrancyTint = tint->For(is_dark);
  p.CornerRadius = std::max<int64_t>(o.CornerRadius, 0);
  p.Opacity = (o.Opacity <= 0 || o.Opacity > 1) ? 1 : o.Opacity;
  p.Modal = o.Modal;
  p.Flyout = o.Flyout;
  p.Panel = o.Panel && !o.Flyout;  // a flyout is never a panel
  if (p.Panel) {
    p.Minimizable = p.Maximizable = p.Fullscreenable = false;
    p.AlwaysOnTop = p.SkipTaskbar = true;
  }
  p.Surface = o.Content != nullptr;

  const PageOptions& page = o.Page;
  p.Zoom = page.ZoomFactor > 0 ? page.ZoomFactor : 1;
  p.UserAgent = page.UserAgent;
  p.UserAgentSuffix = std::string(AsciiTrim(page.UserAgentSuffix));
  p.TabFocusesLinks = !page.SafariTabFocus;
  p.NoBackgroundThrottling = page.BackgroundThrottling == kThrottlingOff;
  p.Autoplay = page.Autoplay == kAutoplayAllow;
  p.PictureInPicture = page.PictureInPicture;
  p.SwipeNavigation = page.SwipeNavigation;
  p.PinchZoom = page.PinchZoom;
  p.ZoomControl = page.ZoomControl;
  p.DevTools = page.DevTools == 0 ? DevelopmentMode() : page.DevTools == 1;
  if (page.Session) p.DataStore = page.Session->DataStore;
  // Every scheme the protocol module serves, the built-in one included: a
  // backend that maps schemes to web URLs tests its requests against this list.
  p.Schemes = ProtocolModule::Get().Schemes();
  return p;
}

std::shared_ptr<Window> CreateWindowOnUI(const WindowOptions& o, std::optional<Background> background,
                                         std::optional<Background> tint, uintptr_t native_request) {
  auto& registry = WindowRegistry::Get();
  registry.Attach();

  std::shared_ptr<Window> w(new Window());
  w->id_ = NextWindowID();
  w->parent_ = o.Parent;
  w->state_key_ = o.StateKey;
  w->background_ = background;
  w->vibrancy_tint_ = tint;
  w->content_ = o.Content != nullptr;
  w->flyout_ = o.Flyout;
  w->panel_ = o.Panel && !o.Flyout;
  w->active_ = true;
  w->transparent_ = o.Transparent;
  w->frameless_ = o.Frameless;
  w->hidden_title_bar_ = !o.Frameless && (o.TitleBarStyle == "hidden" || o.TitleBarStyle == "hiddenInset");
  w->preload_ = o.Page.PreloadScript;
  w->preload_all_frames_ = o.Page.PreloadAllFrames;
  w->page_ = std::make_shared<Page>(w);
  PageState& page = w->PageData();
  page.policy = TrustPolicy{o.Page.TrustedOrigins, o.Page.Untrusted};
  page.session = o.Page.Session;
  std::weak_ptr<Window> weak = w;
  page.zoom_set = [weak](double zoom) {
    if (auto win = weak.lock()) win->ZoomChangedNow(zoom);
  };
  w->handler_ = std::make_shared<WindowHandlerImpl>(w);
  w->bridge_host_ = std::make_shared<WindowBridgeHost>(w);
  w->commands_ = std::make_shared<WindowCommandsImpl>(w);

  auto bridge = Bridge::Create(std::weak_ptr<BridgeHost>(w->bridge_host_), BridgeOptions{w->id_, page.policy.untrusted});
  if (!bridge.ok()) Fatal("wisp: cannot create window: " + bridge.Err().Text());
  w->bridge_ = std::move(bridge).TakeValue();

  w->ResetPageState();

  platform::Backend& backend = App().Backend();
  bool dark = backend.Theme().IsDark();
  platform::WindowOptions p = BackendOptions(o, background, tint, dark, App().Name());
  w->title_ = p.Title;
  p.Native = native_request;
  if (o.Parent) p.Parent = o.Parent->NativeOrNull();

  if (o.Parent && o.Parent->flyout_ && p.Center && o.Parent->native_)
    PlaceOverFlyout(p, o.Parent->native_->Bounds());
  if (w->flyout_) w->flyout_size_ = {std::max<int64_t>(p.Width, 1), std::max<int64_t>(p.Height, 1)};
  if (o.FitContent && !o.Content) {
    Window::FitState fit;
    fit.min = {std::max<int64_t>(o.MinWidth, 0), std::max<int64_t>(o.MinHeight, 0)};
    fit.max = {std::max<int64_t>(o.MaxWidth, 0), std::max<int64_t>(o.MaxHeight, 0)};
    fit.zoom = p.Zoom > 0 ? p.Zoom : 1;
    w->fit_ = fit;
  }
  if (!w->content_) w->preferences_ = std::make_shared<const Preferences>(CurrentPagePreferences());
  p.UserScripts = w->PageUserScripts();
  // A remembered frame, or in development mode the frame of the window's slot.
  if (!o.StateKey.empty()) {
    RestoreWindowState(o.StateKey, p);
  } else {
    w->dev_slot_ = RestoreDevWindow(o, p, native_request != 0);
  }

  auto native = backend.NewWindow(p, w->handler_);
  if (!native.ok()) Fatal("wisp: cannot create window: " + native.Err().Text());
  w->native_ = std::move(native).TakeValue();
  if (o.IgnoreMouseEvents) w->native_->SetIgnoreMouseEvents(true);
  if (!w->state_key_.empty() || w->dev_slot_ > 0) InitState(*w, p);

  registry.Add(w);
  App().FireWindowCreated(w);

  if (!o.Content && w->native_) {
    Status loaded = LoadFirstPage(*w, o.Page.SessionState, o.URL);
    if (!loaded.ok()) LogDiagnostic("wisp: window " + std::to_string(w->id_) + ": " + loaded.Err().Text());
  }
  if (!o.Hidden && w->native_) {
    if (o.Content) {
      // Native content shows once its first frame is drawn.
      w->show_later_ = true;
      App().Loop().Post([w] { w->Settle(); });
    } else {
      w->ShowNow(false);
    }
  }
  return w;
}

std::shared_ptr<Window> NewWindow(const WindowOptions& options) {
  auto background = ParseOptional(options.BackgroundColor);
  auto tint = ParseOptional(options.VibrancyTint);
  Application& app = App();
  if (app.Loop().IsMainThread()) {
    if (!app.IsReady())
      Fatal("wisp: NewWindow called before the application is ready; create windows in App.WhenReady");
  }
  std::shared_ptr<Window> w;
  // A worker waits for readiness; when the application ended before it, the
  // window comes back closed.
  if (app.Loop().IsMainThread() || app.WaitReady().ok())
    app.Loop().OnMain([&] { w = CreateWindowOnUI(options, background, tint, 0); });
  if (!w) {
    // The UI-thread queue has shut: a window that is already closed.
    w.reset(new Window());
    w->id_ = NextWindowID();
    w->parent_ = options.Parent;
    w->page_ = std::make_shared<Page>(w);
    w->destroyed_ = true;
    w->torn_down_ = true;
  }
  return w;
}

std::vector<std::shared_ptr<Window>> Windows() { return WindowRegistry::Get().List(); }

std::shared_ptr<Window> FocusedWindow() { return WindowRegistry::Get().Focused(); }

}  // namespace wisp
