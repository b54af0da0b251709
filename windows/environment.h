#pragma once
// The backend's one WebView2 environment: every web view of the process
// shares its browser process tree, user data folder, UI language and browser
// arguments.
//
// The first window that shows a page starts it (`Start`); windows wait for it
// with `WhenReady` and get their web view once it exists, or its error once it
// has failed. It is never made again within the process. The rules of starting,
// retrying and waiting are webview2/environment_state.h; this file adds the
// runtime's entry points, the options object and the machine's settings.
//
// UI thread, except `Available`, which any thread may ask.

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "base/result.h"
#include "platform/window_records.h"
#include "webview2/discovery.h"
#include "webview2/environment_state.h"
#include "windows/com.h"
#include "windows/webview2_api.h"

namespace wisp::windows {

using EnvironmentRef = ComPtr<wv2::ICoreWebView2Environment>;

class Environment {
 public:
  struct Config {
    std::string app_name;  // names the user data folder
    // Whether a "WebView2Loader.dll" beside the executable may be used
    // (AppOptions::UseWebView2Loader).
    bool use_loader = false;
    // The first tag of the application's language list, or empty (UI thread).
    std::function<std::string()> language;
    // Where the runtime is looked for; the real machine when null.
    std::shared_ptr<webview2::Source> source;
    // Where diagnostic lines go; standard error when null.
    std::function<void(std::string_view)> log;
  };
  // Told the environment, or its error (then `env` is null).
  using Waiter = webview2::EnvironmentState<EnvironmentRef>::Waiter;

  explicit Environment(Config config);
  Environment(const Environment&) = delete;
  Environment& operator=(const Environment&) = delete;

  // UI thread. Called for every window that shows a page; only the first call
  // starts the environment and returns the error of that start ("wisp: ..."),
  // later calls warn about late NoBackgroundThrottling/Autoplay and return no error.
  Status Start(const platform::WindowOptions& options);

  // UI thread. Runs `fn` now when the environment exists or has failed, else
  // once it does, in the order of the calls.
  void WhenReady(Waiter fn);

  // Any thread. Whether pages can be shown: the outcome once decided, else
  // whether a runtime (or the allowed loader) can be found.
  bool Available();

  // UI thread. The environment once it exists, else null.
  wv2::ICoreWebView2Environment* Get() const { return state_.Environment().Get(); }

 private:
  using State = webview2::EnvironmentState<EnvironmentRef>;
  // The loader's entry, when allowed and present.
  using LoaderFn = wv2::CreateCoreWebView2EnvironmentWithOptionsFn;

  Result<State::Creation> Prepare(const platform::WindowOptions& options);
  Status CreateWith(LoaderFn loader, const std::string& folder, const std::string& language,
                    const std::string& arguments, State::Completion done);
  LoaderFn Loader();

  Config config_;
  State state_;
  std::once_flag loader_once_;
  LoaderFn loader_ = nullptr;
  // Expires with the object: a completion the runtime delivers after the
  // backend is gone (a test's, or one destroyed mid-creation) is dropped.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace wisp::windows
