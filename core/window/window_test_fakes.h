/*
 * Every field of the fakes is public, so a test can preset what they answer and read back what
 * they recorded. The backend keeps options and windows in creation order, so options[i] describes
 * windows[i]. Events flow the other way: a test calls a window's stored handler to act as the
 * engine or the user. WindowApp owns the Application and its scratch folder.
 */
#pragma once
// Test doubles for the window tests: a native window that records what the
// core asks of it and answers from plain fields, a backend that makes such
// windows and records what its shell is asked to open, and a fixture that runs
// an application on that backend. The test's main thread is the UI thread.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/app/app.h"
#include "platform/base_window.h"
#include "testing/fake_backend.h"
#include "testing/scratch_folder.h"

namespace wisp::testing {

// Answers every query from the fields below. Show, ShowInactive, Hide and the edited mark are
// logged in actions. Titles, loads, scripts and menus are kept in the order they were sent.
class FakeNativeWindow : public platform::BaseWindow {
 public:
  explicit FakeNativeWindow(std::shared_ptr<platform::WindowHandler> handler) : handler(std::move(handler)) {}

  // Window state.
  void Show() override { Record("Show"), visible = true; }
  void ShowInactive() override { Record("ShowInactive"), visible = true; }
  void Hide() override { Record("Hide"), visible = false; }
  bool IsVisible() override { return visible; }
  void Close() override;
  void SetTitle(const std::string& t) override { titles.push_back(t); }
  // Returns the last title set, or "" when none was set.
  std::string Title() override { return titles.empty() ? "" : titles.back(); }
  // Only logged; the "*" edited mark in a title is added by the core, not here.
  void SetDocumentEdited(bool on) override { Record(on ? "Edited" : "NotEdited"); }
  void SetOpacity(double o) override { opacity = o; }
  double Opacity() override { return opacity; }
  platform::Rect Bounds() override { return bounds; }
  void SetBounds(platform::Rect r) override { bounds = r; }
  // The content area lies below a title band `frame_top` high.
  platform::Rect ContentBounds() override {
    // With the default bounds {10, 20, 800, 600} and frame_top 30, the content area is {10, 50,
    // 800, 570}.
    return {bounds.X, bounds.Y + frame_top, bounds.Width, bounds.Height - frame_top};
  }
  void SetContentBounds(platform::Rect r) override {
    content_sets.push_back(r);
    // The inverse of ContentBounds: content {10, 50, 800, 570} with frame_top 30 gives bounds {10,
    // 20, 800, 600}.
    bounds = {r.X, r.Y - frame_top, r.Width, r.Height + frame_top};
  }
  bool IsFullScreen() override { return full_screen; }
  void PlaceFlyout(const platform::Flyout& f, platform::Size size) override { placed.push_back({f.Anchor, size}); }
  bool IsMaximized() override { return maximized; }
  void Maximize() override { maximized = true; }
  void Unmaximize() override { maximized = false; }
  void SetIgnoreMouseEvents(bool on) override { ignore_mouse = on; }
  platform::TitleBar TitleBar() override { return title_bar; }

  // Page.
  void LoadURL(const std::string& url) override { loaded.push_back(url); }
  // Records only the base URL with an "html:" prefix, not the markup itself.
  void LoadHTML(const std::string& html, const std::string& base) override { loaded.push_back("html:" + base); }
  void LoadFile(const std::string& path, const std::string&) override { loaded.push_back("file:" + path); }
  // Keeps every state it is offered, and succeeds or fails as accept_session says.
  bool RestoreSessionState(const platform::Bytes& state) override {
    restored.push_back(state);
    return accept_session;
  }
  platform::Bytes SessionState() override { return engine_state; }
  // The last loaded entry, prefix included, or "" before any load.
  std::string URL() override { return loaded.empty() ? "" : loaded.back(); }
  void Eval(const std::string& script) override { scripts.push_back(script); }
  void SetMenu(std::shared_ptr<const platform::Menu> m) override { menus.push_back(std::move(m)); }
  void SetUserScripts(const std::vector<platform::UserScript>& s) override { user_scripts.push_back(s); }
  void SetZoom(double z) override { zoom = z; }
  double Zoom() override { return zoom; }
  void CallAsyncFunction(const std::string& body,
                         std::function<void(std::string, std::optional<Error>)> done) override;
  // Multiplying the kind by 10 lets a test tell which kind was asked for.
  platform::CaptureState CaptureState(platform::CaptureKind kind) override { return kind * 10; }
  std::vector<std::string> DroppedFiles() override { return dropped; }
  // Keeps the options and answers at once, with a fixed body and no error.
  void PrintToPDF(const platform::PDFOptions& o, platform::BytesCallback done) override {
    pdf = o;
    done("%PDF", std::nullopt);
  }

  // Public so tests can call it to fake engine and user events.
  std::shared_ptr<platform::WindowHandler> handler;
  std::vector<std::string> actions;
  std::vector<std::string> titles;
  std::vector<std::string> loaded;
  std::vector<platform::Bytes> restored;
  std::vector<std::string> scripts;
  std::vector<std::shared_ptr<const platform::Menu>> menus;  // every SetMenu, none included
  std::vector<std::string> async_bodies;
  bool accept_session = true;
  platform::Bytes engine_state = "ENGINE";
  bool visible = false;
  bool maximized = false;
  bool ignore_mouse = false;
  double opacity = 1;
  // The starting frame that the content-bounds examples above are based on.
  platform::Rect bounds{10, 20, 800, 600};
  // Height of the title band above the content; 0 makes content bounds equal the frame.
  int64_t frame_top = 0;
  std::vector<platform::Rect> content_sets;
  platform::TitleBar title_bar;
  std::vector<std::string> dropped;  // what the engine says was dropped last
  bool full_screen = false;
  double zoom = 1;
  std::vector<std::vector<platform::UserScript>> user_scripts;
  struct Placement {
    platform::Rect anchor;
    platform::Size size;
    // The defaulted comparison lets EXPECT_EQ compare whole placement lists.
    bool operator==(const Placement&) const = default;
  };
  std::vector<Placement> placed;
  int close_calls = 0;
  std::optional<platform::PDFOptions> pdf;
  // How the page answers CallAsyncFunction (later, on the UI thread); empty:
  // it never answers.
  std::function<Result<std::string>(const std::string& body)> async_answer;

 private:
  void Record(std::string a) { actions.push_back(std::move(a)); }
};

// Records each URL it is asked to open and always succeeds.
class RecordingShell : public platform::BaseShell {
 public:
  Status OpenExternal(const std::string& url) override {
    opened.push_back(url);
    return {};
  }
  std::vector<std::string> opened;
};

// Returns whatever display list the test set.
class FakeScreen : public platform::BaseScreen {
 public:
  std::vector<platform::Display> Displays() override { return displays; }
  std::vector<platform::Display> displays;
};

class FakeTheme : public platform::BaseTheme {
 public:
  platform::Preferences Preferences() override { return prefs; }
  platform::Preferences prefs;
};

// Builds FakeNativeWindow objects and exposes the fake shell, screen and theme it owns.
class WindowBackend : public FakeBackend {
 public:
  platform::Screen& Screen() override { return screen; }
  platform::Theme& Theme() override { return theme; }
  std::string Name() override { return name; }
  Result<std::shared_ptr<platform::Window>> NewWindow(const platform::WindowOptions& options,
                                                      std::shared_ptr<platform::WindowHandler> handler) override;
  platform::Shell& Shell() override { return shell; }

  std::string name = "windows/fake";
  std::vector<platform::WindowOptions> options;
  std::vector<std::shared_ptr<FakeNativeWindow>> windows;
  RecordingShell shell;
  FakeScreen screen;
  FakeTheme theme;
  // When set, NewWindow returns this error instead of making a window.
  std::optional<Error> refuse;
};

// An application on a WindowBackend, the current App() for its life.
class WindowApp {
 public:
  WindowApp();
  ~WindowApp();
  WindowApp(const WindowApp&) = delete;
  WindowApp& operator=(const WindowApp&) = delete;

  // Gives tests the full Application interface, e.g. app->Run().
  Application* operator->() { return app_.get(); }
  WindowBackend& backend();
  // Runs the application until `body` (run once ready) and everything it
  // caused are done, then quits.
  void RunReady(std::function<void()> body);
  const std::filesystem::path& folder() const { return folder_; }

 private:
  // Null until the application builds its backend through the factory.
  WindowBackend* backend_ = nullptr;
  std::unique_ptr<Application> app_;
  testing::ScratchFolder scratch_{"wisp-window-test-"};
  // Initialised from scratch_, which is declared just above it; keeping this order ensures the
  // folder exists before its path is read.
  std::filesystem::path folder_ = scratch_.path();
};

}  // namespace wisp::testing
