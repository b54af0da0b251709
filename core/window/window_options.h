#pragma once
// What an application passes to create a window and its page, and the small
// records of window operations. Plain values; any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/flyout.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/records.h"

namespace wisp {

class Window;
class ContentProvider;  // native content drawn by the core instead of a page

// A window rectangle in DIPs.
struct Rectangle {
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  bool operator==(const Rectangle&) const = default;
};

// Taskbar progress: State "", "normal", "indeterminate", "error", "paused" or
// "none"; Value in [0, 1].
struct ProgressBar {
  std::string State;
  double Value = 0;
};

// A page's cookie and storage profile; none is the default profile.
struct BrowsingProfile {
  std::shared_ptr<platform::DataStore> DataStore;
};

inline constexpr int64_t kThrottlingOff = 1;
inline constexpr int64_t kAutoplayAllow = 1;

struct PageOptions {
  std::string PreloadScript;
  bool PreloadAllFrames = false;
  std::vector<std::string> TrustedOrigins;
  int64_t DevTools = 0;  // 0: in development builds only; 1: on; other values: off
  double ZoomFactor = 0;  // <= 0 means 1
  std::string UserAgent;
  bool SafariTabFocus = false;
  bool PictureInPicture = false, SwipeNavigation = false, PinchZoom = false, ZoomControl = false;
  std::string UserAgentSuffix;
  std::vector<std::shared_ptr<const void>> ContentRules;
  std::shared_ptr<BrowsingProfile> Session;
  bool Untrusted = false;
  int64_t BackgroundThrottling = 0;  // kThrottlingOff keeps hidden pages at full speed
  int64_t Autoplay = 0;              // kAutoplayAllow plays sound without a gesture
  platform::Bytes SessionState;      // a blob from Page::SessionState to resume from
};

struct WindowOptions {
  bool OwnScene = false;
  std::string Title;  // empty: the application's name
  std::string URL;    // the first page; relative URLs resolve against the app scheme
  int64_t Width = 0, Height = 0;  // 0: 800 x 600
  bool UseContentSize = false;
  int64_t X = 0, Y = 0;  // both 0: centred
  int64_t MinWidth = 0, MinHeight = 0, MaxWidth = 0, MaxHeight = 0;
  bool FitContent = false;
  bool Hidden = false;
  bool ConsumeActivationClick = false;
  bool Frameless = false;
  std::string TitleBarStyle;  // "", "hidden" or "hiddenInset"
  std::optional<platform::Point> TrafficLightPosition;
  int64_t TitleBarHeight = 0;
  bool HideWindowButtons = false;
  bool DisableResize = false, DisableMove = false, DisableMinimize = false, DisableMaximize = false,
       DisableClose = false, DisableFullScreen = false, DisableShadow = false;
  bool AlwaysOnTop = false, FullScreen = false, Maximized = false, SkipTaskbar = false;
  bool AutoHideMenuBar = false;
  bool Transparent = false;
  std::string BackgroundColor;  // a colour or "light-dark(a, b)"; unparsable values are dropped
  std::string Vibrancy;
  std::string VibrancyTint;
  int64_t CornerRadius = 0;
  double Opacity = 0;  // <= 0 or > 1: 1
  bool IgnoreMouseEvents = false;
  std::shared_ptr<wisp::Window> Parent;
  bool Modal = false;
  bool Panel = false;  // ignored for flyouts
  // Opens the window as a flyout beside `Flyout->Anchor`: it keeps the size it
  // is given and is placed next to its anchor whenever that size, the anchor or
  // its parent's frame changes.
  std::optional<platform::Flyout> Flyout;
  PageOptions Page;
  std::string StateKey;
  std::shared_ptr<ContentProvider> Content;
};

}  // namespace wisp
