/*
 * Tests EnvironmentState<int> with a fixture that answers its creation attempts. Each attempt is
 * recorded in `attempts` with its language, arguments and completion, and the test later calls
 * that completion with an int or an Error to decide the outcome. Waiters append "name got N" or
 * "name failed: text" to `told`, and every log line lands in `logged`. The tests then compare the
 * order of notifications, the number of attempts and the exact logged text. `refuse_at_once`
 * counts how many of the next attempts return an error at once instead of starting.
 */
#include "webview2/environment_state.h"

#include <gtest/gtest.h>

namespace wisp::webview2 {
namespace {

using State = EnvironmentState<int>;  // 0 is "no environment"

// Plays the runtime: records every creation attempt, refuses those it is told
// to refuse at once, and keeps the others' completions for the test to call.
class EnvironmentStateTest : public testing::Test {
 protected:
  // One recorded call of the Attempt; `done` is null for an attempt refused at once.
  struct Attempted {
    std::string language, arguments;
    State::Completion done;
  };

  // The attempt captures `this`, so it reads `refuse_at_once` when it is called, not when it is
  // built: with `refuse_at_once` = 2, the first attempt and its retry without options are both
  // refused.
  Result<State::Creation> Creation(std::string language, std::string arguments) {
    return State::Creation{std::move(language), std::move(arguments),
                           [this](const std::string& language, const std::string& arguments, State::Completion done) {
                             attempts.push_back({language, arguments, std::move(done)});
                             if (refuse_at_once > 0) {
                               --refuse_at_once;
                               // A refused start's completion must never be called, so it is
                               // cleared; calling it by mistake throws std::bad_function_call
                               // instead of finishing the state.
                               attempts.back().done = nullptr;
                               return Status(Error("wisp: refused at once"));
                             }
                             return Status();
                           }};
  }

  // The default language and arguments are both non-empty, so a failed first attempt leads to a
  // retry without them. `prepare` runs inside Start, so capturing the parameters by reference is
  // enough.
  Status Start(bool unthrottled, bool autoplay, std::string language = "zh-TW", std::string arguments = "--x") {
    return state.Start(unthrottled, autoplay, [&] { return Creation(language, arguments); });
  }

  // The waiter records whichever of the two results it is given, so one vector shows both the
  // order and the outcome.
  void Wait(const char* name) {
    state.WhenReady([this, name](const int& env, const Error* err) {
      told.push_back(std::string(name) + (err ? " failed: " + err->Text() : " got " + std::to_string(env)));
    });
  }

  std::vector<std::string> logged;
  // Declared after `logged`, which its log function fills, so `logged` already exists when the
  // state is built.
  State state{[this](std::string_view line) { logged.emplace_back(line); }};
  std::vector<Attempted> attempts;
  int refuse_at_once = 0;
  std::vector<std::string> told;
};

// "early" queues before Start and "second" after Start while still undecided; "late" asks after
// the outcome and runs at once. All three see 7 in the order they asked. The options stay on
// because the first attempt carried arguments and succeeded.
TEST_F(EnvironmentStateTest, WaitersAreToldInOrderOnceItExists) {
  Wait("early");
  ASSERT_TRUE(Start(true, true).ok());
  EXPECT_TRUE(state.Started());
  Wait("second");
  EXPECT_EQ(state.CurrentOutcome(), Outcome::kUndecided);
  EXPECT_TRUE(told.empty());

  ASSERT_EQ(attempts.size(), 1u);
  EXPECT_EQ(attempts[0].language, "zh-TW");
  EXPECT_EQ(attempts[0].arguments, "--x");
  attempts[0].done(7);
  EXPECT_EQ(state.CurrentOutcome(), Outcome::kAvailable);
  Wait("late");
  EXPECT_EQ(told, (std::vector<std::string>{"early got 7", "second got 7", "late got 7"}));
  EXPECT_TRUE(state.Unthrottled());
  EXPECT_TRUE(state.Autoplay());
  EXPECT_TRUE(logged.empty());
}

// If the first attempt is refused at once, Create retries without logging. If it fails in its
// completion, the message is logged before the retry. Either way the second attempt has no
// language or arguments. It finishes as not applied, so Unthrottled is reset although Start asked
// for it.
TEST_F(EnvironmentStateTest, RetriesWithoutOptions) {
  const Error rejected("wisp: creating the WebView2 environment failed (HRESULT 0x80070057)");
  struct Case {
    const char* name;
    int refuse_at_once;
    bool fail_first_completion;
    std::vector<std::string> logged;
  } cases[] = {
      {"refused at once", 1, false, {}},
      {"refused in the completion", 0, true, {rejected.Text() + "; creating it again without its language and arguments"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh state for each case, since a state starts only once.
    State state([this](std::string_view line) { logged.emplace_back(line); });
    attempts.clear();
    logged.clear();
    refuse_at_once = c.refuse_at_once;
    ASSERT_TRUE(state.Start(true, false, [&] { return Creation("zh-CN", "--x"); }).ok());
    // Only this case has a completion on the first attempt; the refused one was cleared.
    if (c.fail_first_completion) attempts[0].done(rejected);
    ASSERT_EQ(attempts.size(), 2u);
    EXPECT_EQ(attempts[1].language, "");
    EXPECT_EQ(attempts[1].arguments, "");
    attempts[1].done(9);
    EXPECT_EQ(state.CurrentOutcome(), Outcome::kAvailable);
    EXPECT_EQ(state.Environment(), 9);
    EXPECT_FALSE(state.Unthrottled()) << "the browser runs without the arguments";
    EXPECT_EQ(logged, c.logged);
  }
}

// With empty language and arguments there are no options to drop, so a failed completion is final.
// It makes one attempt, logs the error once and passes it to the waiter.
TEST_F(EnvironmentStateTest, NoRetryWithoutOptions) {
  ASSERT_TRUE(Start(false, false, "", "").ok());
  Wait("w");
  attempts[0].done(Error("wisp: creating the WebView2 environment failed (HRESULT 0x80004005)"));
  EXPECT_EQ(attempts.size(), 1u);
  EXPECT_EQ(state.CurrentOutcome(), Outcome::kFailed);
  EXPECT_EQ(told, (std::vector<std::string>{"w failed: wisp: creating the WebView2 environment failed (HRESULT 0x80004005)"}));
  EXPECT_EQ(logged, (std::vector<std::string>{"wisp: creating the WebView2 environment failed (HRESULT 0x80004005)"}));
}

// `refuse_at_once` is set after Start, so the first attempt starts but the retry from its failed
// completion is refused. The waiter gets the retry's error, not "wisp: rejected".
TEST_F(EnvironmentStateTest, RetryThatCannotStartFailsTheEnvironment) {
  ASSERT_TRUE(Start(false, false).ok());
  Wait("w");
  refuse_at_once = 1;
  attempts[0].done(Error("wisp: rejected"));
  EXPECT_EQ(attempts.size(), 2u);
  EXPECT_EQ(state.CurrentOutcome(), Outcome::kFailed);
  EXPECT_EQ(told, (std::vector<std::string>{"w failed: wisp: refused at once"}));
}

// "en" with empty arguments still counts as options, so two refused attempts are made. A failing
// `prepare` makes none. Both cases end failed and not Started.
TEST_F(EnvironmentStateTest, AFailedStartIsFinal) {
  struct Case {
    const char* name;
    bool prepare_fails;
  } cases[] = {{"both attempts refused", false}, {"nothing to start with", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    State state([](std::string_view) {});
    attempts.clear();
    refuse_at_once = 2;
    Status first = state.Start(false, false, [&]() -> Result<State::Creation> {
      if (c.prepare_fails) return Error("wisp: the Microsoft Edge WebView2 Runtime is not installed");
      return Creation("en", "");
    });
    ASSERT_FALSE(first.ok());
    EXPECT_FALSE(state.Started());
    EXPECT_EQ(state.CurrentOutcome(), Outcome::kFailed);
    EXPECT_EQ(attempts.size(), c.prepare_fails ? 0u : 2u);

    // A second Start must not prepare again, because the first call already marked the state as
    // begun.
    bool prepared_again = false;
    EXPECT_TRUE(state.Start(false, false, [&]() -> Result<State::Creation> {
      prepared_again = true;
      return Creation("en", "");
    }).ok()) << "only the first start reports the error";
    EXPECT_FALSE(prepared_again);
    std::string told_error;
    state.WhenReady([&](const int& env, const Error* err) { told_error = err ? err->Text() : "none"; });
    // A waiter arriving after the failure runs at once with the same error the first Start
    // returned.
    EXPECT_EQ(told_error, first.Err().Text());
  }
}

// Later asks warn once per option, in the order first asked: the autoplay warning comes before the
// throttling one, and the second loop round logs nothing. No new attempt is made.
TEST_F(EnvironmentStateTest, LateOptionsWarnOnce) {
  ASSERT_TRUE(Start(false, false).ok());
  for (int i = 0; i < 2; ++i) {
    EXPECT_TRUE(Start(false, true).ok());
    EXPECT_TRUE(Start(true, false).ok());
  }
  EXPECT_EQ(logged, (std::vector<std::string>{std::string(kAutoplayWarning), std::string(kThrottlingWarning)}));
  EXPECT_EQ(attempts.size(), 1u);

  // A first window that had them: later windows asking again are not warned.
  State given([this](std::string_view line) { logged.emplace_back(line); });
  // Cleared after building `given` to drop the warnings from the first state.
  logged.clear();
  // The second Start asks for nothing new, since both options were given first and the completion
  // has not yet run to reset them.
  ASSERT_TRUE(given.Start(true, true, [&] { return Creation("", "--x"); }).ok());
  EXPECT_TRUE(given.Start(true, true, [&] { return Creation("", "--x"); }).ok());
  EXPECT_TRUE(logged.empty());
}

}  // namespace
}  // namespace wisp::webview2
