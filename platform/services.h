#pragma once
// The service interfaces a Backend hands out. The core calls every operation on
// the UI thread, except where a comment says otherwise; callbacks a service
// receives may be kept and called later.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "platform/forward.h"
#include "platform/geometry.h"
#include "platform/records.h"

namespace wisp::platform {

// The system clipboard, over the transfer model.
class Clipboard {
 public:
  virtual ~Clipboard() = default;
  virtual std::vector<std::string> AvailableFormats() = 0;
  virtual void Clear() = 0;
  virtual void Close() = 0;
  virtual Status Flush() = 0;
  virtual std::vector<transfer::Format> Formats() = 0;
  virtual Result<std::shared_ptr<transfer::Data>> ReadData(const std::vector<transfer::Format>& formats) = 0;
  virtual std::string ReadHTML() = 0;
  virtual Bytes ReadImage() = 0;
  virtual std::string ReadText() = 0;
  // Calls `changed` on every change; the result stops watching.
  virtual Result<std::function<void()>> WatchChanges(std::function<void()> changed) = 0;
  // `concealed` keeps the data out of clipboard history; `released` runs when the
  // clipboard lets go of the data.
  virtual Status WriteData(std::shared_ptr<const transfer::Data> data, bool concealed,
                           std::function<void()> released) = 0;
  virtual void WriteHTML(const std::string& html) = 0;
  virtual Status WriteImage(const Bytes& png) = 0;
  virtual void WriteText(const std::string& text) = 0;
};

// Native message box and file dialogs; each reports once through `done`.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  virtual void ShowMessageBox(std::shared_ptr<Window> owner, const MessageBoxOptions& options,
                              std::function<void(MessageBoxResult, std::optional<Error>)> done) = 0;
  virtual void ShowOpenDialog(std::shared_ptr<Window> owner, const OpenDialogOptions& options,
                              std::function<void(std::vector<std::string>, std::optional<Error>)> done) = 0;
  virtual void ShowSaveDialog(std::shared_ptr<Window> owner, const SaveDialogOptions& options,
                              std::function<void(std::string, std::optional<Error>)> done) = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;
  virtual void Beep() = 0;
  virtual Result<platform::Application> DefaultApp(const std::string& type) = 0;
  virtual Result<Bytes> FileIcon(const std::string& path, int64_t size) = 0;
  virtual Status OpenApplication(const std::string& name) = 0;
  virtual Status OpenExternal(const std::string& url) = 0;
  virtual Status OpenPath(const std::string& path) = 0;
  virtual Status PreviewItem(const std::string& path) = 0;
  virtual void ShowItemInFolder(const std::string& path) = 0;
  virtual Status TrashItem(const std::string& path) = 0;
  virtual Result<std::string> TrashItemResult(const std::string& path) = 0;
  virtual Result<Bytes> TypeIcon(const std::string& type, int64_t size) = 0;
};

class Theme {
 public:
  virtual ~Theme() = default;
  virtual platform::FontRendering FontRendering() = 0;
  virtual bool IsDark() = 0;
  virtual platform::Preferences Preferences() = 0;
  // "system", "light" or "dark".
  virtual void SetSource(const std::string& source) = 0;
  virtual std::string UIFont() = 0;
};

class Screen {
 public:
  virtual ~Screen() = default;
  virtual Point CursorPoint() = 0;
  virtual std::vector<Display> Displays() = 0;
};

class TrayHandler {
 public:
  virtual ~TrayHandler() = default;
  virtual void AppearanceChanged() = 0;
  virtual void Clicked() = 0;
  virtual void RightClicked() = 0;
};

class Tray {
 public:
  virtual ~Tray() = default;
  virtual Rect Bounds() = 0;
  virtual bool Dark() = 0;
  virtual void Destroy() = 0;
  virtual void PopUpMenu(std::shared_ptr<const Menu> menu) = 0;
  virtual void SetActivatable(bool activatable) = 0;
  virtual void SetID(const std::string& id) = 0;
  virtual Status SetImage(const Bytes& image, bool is_template) = 0;
  virtual void SetMenu(std::shared_ptr<const Menu> menu) = 0;
  virtual void SetTitle(const std::string& title) = 0;
  virtual void SetTitleMonospaced(bool monospaced) = 0;
  virtual void SetToolTip(const std::string& tip) = 0;
};

class Power {
 public:
  virtual ~Power() = default;
  virtual Duration IdleTime() = 0;
  // The results release what they keep.
  virtual std::function<void()> KeepAwake(bool display, const std::string& reason) = 0;
  virtual std::function<void()> KeepRunning(const std::string& reason) = 0;
  virtual bool OnBattery() = 0;
  virtual void Watch() = 0;
};

class Network {
 public:
  virtual ~Network() = default;
  virtual NetworkStatus Status() = 0;
  virtual void Watch() = 0;
};

class Secrets {
 public:
  virtual ~Secrets() = default;
  virtual wisp::Status DeleteSecret(const std::string& service, const std::string& account) = 0;
  virtual Result<Bytes> Secret(const std::string& service, const std::string& account) = 0;
  virtual wisp::Status SetSecret(const std::string& service, const std::string& account, const Bytes& secret) = 0;
};

// A browsing-data profile.
class DataStore {
 public:
  virtual ~DataStore() = default;
  virtual void Close() = 0;
};

// A file watcher; notices arrive through the callback given to NewFileWatch, on
// the watch's own thread. Any thread.
class FileWatch {
 public:
  virtual ~FileWatch() = default;
  virtual Status Add(const FileWatchTarget& target) = 0;
  virtual void Close() = 0;
  virtual void Remove(uint64_t id) = 0;
};

class NowPlaying {
 public:
  virtual ~NowPlaying() = default;
  // None withdraws the information.
  virtual void Set(const std::optional<NowPlayingInfo>& info) = 0;
};

}  // namespace wisp::platform
