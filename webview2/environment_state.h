#pragma once
// The life of the process's one WebView2 environment, apart from COM: started
// by the first window that shows a page, created once (again without its
// language and arguments when the runtime rejects them), then available or
// failed for good. Windows that ask before it exists wait in line and are told
// in the order they asked.
//
// `Env` is whatever holds the created environment (a counted COM pointer on
// Windows, a plain value in tests); it must be copyable, and a
// default-constructed one means none.
//
// UI thread, except `CurrentOutcome()`, which any thread may make.
//
// EXAMPLE
//   EnvironmentState<EnvRef> state;
//   WISP_TRY(state.Start(options.NoBackgroundThrottling, options.Autoplay, [&] { return Prepare(); }));
//   state.WhenReady([w](const EnvRef& env, const Error* err) { err ? w->Fail(*err) : w->Create(env); });

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "webview2/settings.h"

namespace wisp::webview2 {

enum class Outcome : uint32_t { kUndecided = 0, kAvailable = 1, kFailed = 2 };

template <class Env>
class EnvironmentState {
 public:
  // The end of one creation attempt: the environment or the attempt's error.
  using Completion = std::function<void(Result<Env>)>;
  // Starts one creation attempt with this language and these arguments (both
  // may be empty). An error means nothing was started and `done` is never
  // called; otherwise `done` is called once, later, on the UI thread.
  using Attempt = std::function<Status(const std::string& language, const std::string& arguments, Completion done)>;
  // Told the environment, or (with a null one) the error it failed with.
  using Waiter = std::function<void(const Env& env, const Error* error)>;

  // What the first start computes: the options of the environment and how to make it.
  struct Creation {
    std::string language;
    std::string arguments;
    Attempt attempt;
  };

  explicit EnvironmentState(std::function<void(std::string_view)> log = LogToStderr) : log_(std::move(log)) {}
  EnvironmentState(const EnvironmentState&) = delete;
  EnvironmentState& operator=(const EnvironmentState&) = delete;

  // The first call prepares and starts the creation and returns the error of
  // that start; a start that fails is final (the environment is never made
  // again in this process). Later calls only warn, once each, when they ask for
  // browser arguments the first window did not give, and return no error.
  Status Start(bool unthrottled, bool autoplay, const std::function<Result<Creation>()>& prepare) {
    if (began_) {
      if (unthrottled && !unthrottled_ && !warned_) {
        warned_ = true;
        log_(kThrottlingWarning);
      }
      if (autoplay && !autoplay_ && !autoplay_warned_) {
        autoplay_warned_ = true;
        log_(kAutoplayWarning);
      }
      return {};
    }
    began_ = true;
    unthrottled_ = unthrottled;
    autoplay_ = autoplay;
    Result<Creation> creation = prepare();
    if (!creation.ok()) {
      Finish(Env(), false, creation.Err());
      return creation.Err();
    }
    Status started = Create(std::move(creation).TakeValue());
    if (started.ok()) {
      started_ = true;
    } else {
      Finish(Env(), false, started.Err());
    }
    return started;
  }

  // Runs `fn` now when the environment exists or has failed, else once it does,
  // after every waiter that asked before.
  void WhenReady(Waiter fn) {
    if (CurrentOutcome() == Outcome::kUndecided) {
      waiters_.push_back(std::move(fn));
      return;
    }
    fn(env_, err_ ? &*err_ : nullptr);
  }

  // Any thread.
  Outcome CurrentOutcome() const { return static_cast<Outcome>(result_.load(std::memory_order_acquire)); }

  bool Started() const { return started_; }
  // Whether the running browser got the arguments of NoBackgroundThrottling / Autoplay.
  bool Unthrottled() const { return unthrottled_; }
  bool Autoplay() const { return autoplay_; }
  const Env& Environment() const { return env_; }
  const Error* Err() const { return err_ ? &*err_ : nullptr; }

  static void LogToStderr(std::string_view line) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }

 private:
  // Creates with the options, and once more without them when the runtime
  // refuses them, at once or in its completion.
  Status Create(Creation creation) {
    bool has_options = !creation.language.empty() || !creation.arguments.empty();
    bool applied = !creation.arguments.empty();
    Attempt attempt = creation.attempt;
    Completion plain = [this](Result<Env> env) { Completed(std::move(env), false); };
    Completion with_options = [this, has_options, applied, attempt, plain](Result<Env> env) {
      if (env.ok() || !has_options) {
        Completed(std::move(env), applied);
        return;
      }
      log_(Format("{}; creating it again without its language and arguments", env.Err()));
      Status again = attempt("", "", plain);
      if (!again.ok()) Completed(std::move(again).TakeError(), false);
    };
    Status started = attempt(creation.language, creation.arguments, with_options);
    if (!started.ok() && has_options) started = attempt("", "", plain);
    return started;
  }

  void Completed(Result<Env> env, bool applied) {
    if (env.ok()) {
      Finish(std::move(env).TakeValue(), applied, std::nullopt);
    } else {
      log_(env.Err().Text());
      Finish(Env(), false, env.Err());
    }
  }

  void Finish(Env env, bool applied, std::optional<Error> err) {
    env_ = std::move(env);
    err_ = std::move(err);
    if (err_ || !applied) {
      unthrottled_ = false;
      autoplay_ = false;
    }
    result_.store(static_cast<uint32_t>(err_ ? Outcome::kFailed : Outcome::kAvailable), std::memory_order_release);
    std::vector<Waiter> waiters = std::move(waiters_);
    waiters_.clear();
    for (Waiter& fn : waiters) fn(env_, err_ ? &*err_ : nullptr);
  }

  std::function<void(std::string_view)> log_;
  Env env_{};
  std::optional<Error> err_;
  bool began_ = false;    // Start was called once
  bool started_ = false;  // creation was started without error
  std::vector<Waiter> waiters_;
  bool unthrottled_ = false;
  bool warned_ = false;
  bool autoplay_ = false;
  bool autoplay_warned_ = false;
  std::atomic<uint32_t> result_{0};
};

}  // namespace wisp::webview2
