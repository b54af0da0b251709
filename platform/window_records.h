#pragma once
// Records of the window half of the contract: the options a native window is
// created with, and the small records its callbacks carry. Field order as
// declared by the contract; `int` fields are 64-bit.
//
// Any thread (plain values).

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/flyout.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/records.h"
#include "platform/web_view_placement.h"

namespace wisp::platform {

// A script the web engine runs in every new document: at document start unless
// AtDocumentEnd, in the main frame only unless AllFrames.
struct UserScript {
  std::string Source;
  bool AtDocumentEnd = false;
  bool AllFrames = false;
  bool operator==(const UserScript&) const = default;
};

// What the core asks for. A backend reads it once in NewWindow; Surface::NewWebView
// reads its page fields. Sizes and positions are DIPs unless a field says pixels.
struct WindowOptions {
  std::string Title;  // never empty: the core puts the application name in its place
  int64_t X = 0, Y = 0;
  int64_t Width = 0, Height = 0;  // never zero: the core defaults to 800 x 600
  bool Center = false;            // ignore X/Y and centre the window
  bool UseContentSize = false;    // Width/Height give the content area
  Size MinSize, MaxSize;          // zero = none
  // A restored frame in physical pixels; when present it wins over X, Y, Width,
  // Height and Center. Only a backend's own WindowStateBackend sets it.
  std::optional<Rect> StateBounds;
  bool Resizable = false, Movable = false, Minimizable = false, Maximizable = false, Closable = false,
       Focusable = false, Fullscreenable = false;
  bool AlwaysOnTop = false, FullScreen = false, Maximized = false, SkipTaskbar = false;
  bool AutoHideMenu = false;
  bool HasShadow = false;
  bool Frameless = false;
  bool Transparent = false;
  bool ConsumeActivationClick = false;
  std::optional<Color> BackgroundColor;
  std::string TitleBarStyle;  // "", "hidden" or "hiddenInset"
  int64_t TitleBarHeight = 0;
  bool HideWindowButtons = false;
  std::optional<Point> TrafficLightPosition;
  std::string Vibrancy;
  std::optional<Color> VibrancyTint;
  int64_t CornerRadius = 0;
  double Opacity = 1;  // in (0, 1]
  std::shared_ptr<Window> Parent;
  bool Modal = false;
  std::optional<platform::Flyout> Flyout;
  bool Panel = false;
  std::vector<UserScript> UserScripts;  // the core's scripts first, then the preload script
  std::vector<std::string> Schemes;     // custom schemes handed to WindowHandler::SchemeRequest
  bool DevTools = false;
  std::string UserAgent;
  std::string UserAgentSuffix;
  double Zoom = 1;
  bool TabFocusesLinks = false;
  bool NoBackgroundThrottling = false;
  bool Autoplay = false;
  bool PictureInPicture = false;
  bool SwipeNavigation = false;
  bool PinchZoom = false;
  bool ZoomControl = false;
  std::shared_ptr<platform::DataStore> DataStore;  // none = the default profile
  uintptr_t Native = 0;  // the engine's pending request this window satisfies (NewWindowRequest::Native)
  bool ScrollToContainer = false;
  bool Surface = false;  // native content on a Surface instead of a web page
  bool OwnScene = false;
};

struct Navigation {
  std::string URL;
  bool IsMainFrame = false;
  bool UserInitiated = false;
  bool Unasked = false;  // the backend only informs; the core allows without its own checks
  bool Reload = false;
};

struct NewWindowRequest {
  std::string URL;
  std::string FrameName;
  std::string Disposition;
  int64_t X = 0, Y = 0, Width = 0, Height = 0;
  bool UserInitiated = false;
  uintptr_t Native = 0;  // passed back in WindowOptions::Native
};

struct AuthRequest {
  std::string Host;
  int64_t Port = 0;
  std::string Realm;
  std::string Scheme;
  bool IsProxy = false;
};

struct AuthResponse {
  bool Default = false;  // let the engine handle it
  std::string Username;
  std::string Password;
};

struct CertificateError {
  std::string URL;
  std::string Host;
  std::string Error;
  Bytes Certificate;  // DER
};

struct ClientCertificate {
  Bytes DER;
  std::string Subject;
  std::string Issuer;
  int64_t ValidFrom = 0;
  int64_t ValidTo = 0;
  uintptr_t Native = 0;
};

struct ClientCertificateRequest {
  std::string Host;
  int64_t Port = 0;
  bool IsProxy = false;
  std::vector<std::shared_ptr<const ClientCertificate>> Certificates;
};

struct ClientCertificateResponse {
  bool Default = false;
  bool Cancel = false;
  std::shared_ptr<const ClientCertificate> Certificate;  // one of the offered, or none
};

struct PDFOptions {
  bool Landscape = false;
  double PageWidth = 0, PageHeight = 0;  // inches
  double MarginTop = 0, MarginRight = 0, MarginBottom = 0, MarginLeft = 0;
  bool Background = false;
};

struct ContextMenuTarget {
  std::string LinkURL;
  std::string LinkText;
  std::string ImageURL;
  std::string MediaURL;
  std::string SelectionText;
  bool Editable = false;
  std::string FrameURL;
};

struct ContextMenu {
  bool Pointer = false;  // opened with the mouse; false for the keyboard
  double X = 0, Y = 0;
  ContextMenuTarget Target;
  bool Complete = false;
  std::vector<std::shared_ptr<const MenuItem>> Items;  // the engine's default menu
};

struct ContextMenuResponse {
  bool Default = false;  // show the engine's own menu
  std::shared_ptr<const platform::Menu> Menu;
};

struct ThumbButton {
  Bytes Icon;  // PNG
  std::string ToolTip;
  bool Disabled = false;
  bool Hidden = false;
};

// Capture devices a page may use: kinds 0, 1 and 2 (the core ignores others).
using CaptureKind = int64_t;
using CaptureState = int64_t;
inline constexpr CaptureKind kCaptureKinds = 3;

// Surface records. The values of the small enumerations are shared only by the
// native-content code and a backend.
using SurfaceEventKind = uint8_t;
inline constexpr SurfaceEventKind kSurfaceFrame = 0;
inline constexpr SurfaceEventKind kSurfaceCommand = 18;
inline constexpr SurfaceEventKind kSurfaceFileDrag = 20;
inline constexpr SurfaceEventKind kSurfaceFileDrop = 22;

using Cursor = uint8_t;

struct SurfaceNative {
  uintptr_t HWND = 0;
  bool Composed = false;
  uintptr_t View = 0, Layer = 0, Widget = 0, GLArea = 0, Canvas = 0, Window = 0;
};

struct TextInputState {
  bool Active = false;
  Rect Caret;
  std::string Text;
  int64_t SelectionStart = 0, SelectionEnd = 0;
};

struct DragRequest {
  std::shared_ptr<const transfer::Data> Data;
  Bytes Image;
  int64_t Operations = 0;
};

struct AccessNode {
  uint64_t ID = 0;
  std::string Role;
  std::string Name;
  RectF Bounds;
  std::vector<uint64_t> Children;
};

struct AccessTree {
  uint64_t Root = 0;
  uint64_t Focus = 0;
  std::vector<AccessNode> Nodes;
};

struct SurfaceEvent {
  SurfaceEventKind Kind = 0;
  double X = 0, Y = 0;
  int64_t Button = 0, Clicks = 0;
  double DX = 0, DY = 0;
  bool Precise = false, Momentum = false, Swipe = false;
  double Scale = 0, Rotation = 0;
  uint8_t Pointer = 0;
  double Pressure = 0, Width = 0, Height = 0;
  uint16_t Key = 0, PhysicalKey = 0, Code = 0;
  uint8_t Mods = 0;
  bool Repeat = false;
  std::string Text;
  int64_t Caret = 0;
  bool Replace = false;
  int64_t From = 0, To = 0;
  std::vector<std::string> Files;
  std::shared_ptr<const DragRequest> Drag;
  uint64_t ID = 0;
  uint8_t Action = 0;
  platform::WebView* WebView = nullptr;
  bool Canceled = false, Touch = false, Paced = false;
};

}  // namespace wisp::platform
