#pragma once
// Event payloads given to listeners. A refusable event embeds `Preventable`
// first; the firing code creates a fresh payload, fires it to every listener and
// reads the prevented flag (and any field a listener may change) afterwards.
// Payloads that also reach pages name their JSON members in comments.
//
// Listeners receive refusable payloads by reference: `void(QuitEvent&)`.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "core/app/listeners.h"

namespace wisp {

class Window;  // the core window

class Preventable {
 public:
  void PreventDefault() { prevented_ = true; }
  bool DefaultPrevented() const { return prevented_; }

 private:
  bool prevented_ = false;  // set once, never cleared
};

// Application before-quit and will-quit. Preventing cancels the quit, except
// while the operating-system session ends, when it is ignored.
struct QuitEvent : Preventable {
  bool SessionEnding = false;
};

// A window is about to close. Preventing keeps it open and cancels a quit in progress.
struct CloseEvent : Preventable {
  std::shared_ptr<wisp::Window> Window;
};

// A main-frame navigation. Preventing refuses it.
struct NavigateEvent : Preventable {
  std::string URL;
  bool UserInitiated = false;
};

// The page's title changed (never empty). Preventing keeps the window title.
struct TitleEvent : Preventable {
  std::string Title;
};

// A download is about to start; a listener may change `Path`. Preventing, or an
// empty `Path`, refuses it.
struct DownloadEvent : Preventable {
  std::string URL;
  std::string SuggestedName;
  std::string Path;
};

// A download ended.
struct Download {
  std::string URL;
  std::string Path;
  std::optional<Error> Err;
};

// Files dropped on a window. JSON: "paths", "x", "y".
struct FileDropEvent {
  std::vector<std::string> Paths;
  int64_t X = 0;
  int64_t Y = 0;
};

// A page load failed.
struct LoadError {
  std::string URL;
  int64_t Code = 0;
  std::string Description;
};

}  // namespace wisp
