#pragma once
// Records that cross the contract at the application level, fields in declared
// order. `int` fields are 64-bit, durations are nanoseconds.
//
// Any thread (plain values).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "platform/forward.h"
#include "platform/geometry.h"

namespace wisp::platform {

using Bytes = std::string;  // a byte buffer
using Duration = std::chrono::nanoseconds;
using Time = std::chrono::system_clock::time_point;

struct AppOptions {
  std::string Name;
  std::string ActivationPolicy;  // "regular" unless the application set another
  std::string DMABUFRenderer;    // passed through unchanged
  bool Background = false;       // start without taking the foreground
  // Windows: create the WebView2 environment through a "WebView2Loader.dll"
  // beside the executable when there is one. Off by default, because a program
  // started from a shared folder (Downloads) would otherwise load whatever DLL
  // of that name lies next to it; the runtime is then entered directly.
  bool UseWebView2Loader = false;
};

// An installed application.
struct Application {
  std::string Name;
  std::string ID;
  std::string Path;
};

// Identity of an installed package of this application.
struct PackageInfo {
  std::string Name;
  std::string Version;
  std::string Identifier;
};

struct Region {
  std::string Locale;
  int64_t FirstWeekday = 0;
  int64_t HourCycle = 0;
};

struct DataStoreOptions {
  std::string ID;
  bool Ephemeral = false;
  std::string DataDir;
  std::string CacheDir;
};

struct AboutPanelOptions {
  std::string ApplicationName;
  std::string ApplicationVersion;
  std::string Version;
  std::string Copyright;
  std::string Credits;
};

struct JumpListTask {
  std::string Title;
  std::string Description;
  std::string Path;
  std::vector<std::string> Args;
  std::string WorkingDir;
  std::string IconPath;
  int64_t IconIndex = 0;
};

struct JumpList {
  std::vector<JumpListTask> Tasks;
};

struct Cookie {
  std::string Name;
  std::string Value;
  std::string Domain;
  std::string Path;
  Time Expires{};
  bool Secure = false;
  bool HTTPOnly = false;
  std::string SameSite;
};

struct CookieKey {
  std::string Name;
  std::string Domain;
  std::string Path;
};

struct NotificationSender {
  std::string ID;
  std::string Name;
  Bytes Avatar;
};

struct Notification {
  std::string ID;
  std::string Title;
  std::string Subtitle;
  std::string Body;
  bool Silent = false;
  std::string Group;
  Bytes Image;
  std::shared_ptr<const NotificationSender> Sender;  // or none
};

struct NetworkStatus {
  bool Online = false;   // JSON "online"
  bool Metered = false;  // JSON "metered"
  bool operator==(const NetworkStatus&) const = default;
};

struct Display {
  int64_t ID = 0;
  std::string Label;
  Rect Bounds;
  Rect WorkArea;
  double ScaleFactor = 0;
  int64_t Rotation = 0;
  bool Internal = false;
  bool Primary = false;
};

using PointerAccuracy = uint8_t;

struct Preferences {
  Color Accent;
  bool ReduceMotion = false;
  bool ReduceTransparency = false;
  bool HighContrast = false;
  double TextScale = 0;
  PointerAccuracy Pointer = 0;
  PointerAccuracy AnyPointer = 0;
  bool NoHover = false;
  bool NoAnyHover = false;
};

struct FontRendering {
  std::string Antialias;
  std::string Hinting;
  std::string Subpixels;
};

struct MessageBoxOptions {
  std::string Type;
  std::string Title;
  std::string Message;
  std::string Detail;
  std::vector<std::string> Buttons;
  int64_t DefaultID = 0;
  int64_t CancelID = 0;
  std::vector<int64_t> DestructiveIDs;
  std::string CheckboxLabel;
  bool CheckboxChecked = false;
};

struct MessageBoxResult {
  int64_t Response = 0;
  bool CheckboxChecked = false;
};

struct FileFilter {
  std::string Name;
  std::vector<std::string> Extensions;
  std::vector<std::string> MIMETypes;
};

struct OpenDialogOptions {
  std::string Title;
  std::string DefaultPath;
  std::string ButtonLabel;
  std::string Message;
  std::vector<FileFilter> Filters;
  bool OpenFiles = false;
  bool OpenDirectories = false;
  bool Multiple = false;
  bool ShowHiddenFiles = false;
  bool CreateDirectories = false;
  bool TreatPackagesAsDirectories = false;
};

struct SaveDialogOptions {
  std::string Title;
  std::string DefaultPath;
  std::string ButtonLabel;
  std::string Message;
  std::string NameFieldLabel;
  std::vector<FileFilter> Filters;
  bool ShowHiddenFiles = false;
  bool CreateDirectories = false;
  bool TreatPackagesAsDirectories = false;
};

// File information of a watched path, taken when the target was chosen.
struct FileInfo {
  bool Exists = false;
  bool IsDir = false;
  uint64_t Size = 0;
  Time ModTime{};
};

// Kinds of file-watch notices: 1 modified, 2 created, 3 removed, 4 rename with the
// old name, 5 rename with the new name, 6 the target is gone.
using FileWatchKind = uint8_t;

struct FileWatchTarget {
  uint64_t ID = 0;
  std::string Path;
  bool Directory = false;
  FileInfo Info;
  bool Subtree = false;
};

struct FileWatchNotice {
  uint64_t Target = 0;
  FileWatchKind Kind = 0;
  std::string Name;
  std::optional<Error> Err;
};

using MediaCommand = uint32_t;  // a set of commands

struct NowPlayingInfo {
  std::string Title;
  std::string Artist;
  std::string Album;
  std::vector<std::string> Artists;
  Bytes Artwork;
  platform::Duration Duration{};
  platform::Duration Position{};
  double Rate = 0;
  std::string State;
  MediaCommand Commands = 0;
};

// Records of the device extension.
struct ShareRequest {
  std::string Text;
  std::string URL;
  std::vector<std::string> Paths;
  double X = 0;
  double Y = 0;
};

struct BarItem {
  std::string Title;
  std::string Symbol;
  Bytes Icon;
  std::function<void()> OnClick;
};

struct BatteryStatus {
  double Level = 0;
  bool Charging = false;
  bool LowPower = false;
};

// Kinds of browsing data, one bit each.
using SiteData = uint32_t;
inline constexpr SiteData kSiteDataAll = 0x8000001Fu;
// True when bits 0 to 4 and bit 31 are all set.
inline constexpr bool All(SiteData kinds) { return (kinds & kSiteDataAll) == kSiteDataAll; }

}  // namespace wisp::platform
