// The web view's waiting operations and the record of confirmed user scripts.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "windows/op_queue.h"
#include "windows/user_scripts.h"

namespace wisp::windows {
namespace {

// The queue reads closed through the lambda on every check, so a test flips the field to make the
// window gone. log records each run and each failure in order.
struct QueueFixture : ::testing::Test {
  bool closed = false;
  std::vector<std::string> log;
  OperationQueue queue{[this] { return closed; }, false};

  // Logs "run name" when the operation runs and "name: error text" when it fails. with_fail false
  // passes a null Fail, so that operation vanishes without a trace when it cannot run.
  void Submit(const std::string& name, bool with_fail = true) {
    queue.Submit([this, name] { log.push_back("run " + name); },
                 with_fail ? OperationQueue::Fail([this, name](const Error& e) { log.push_back(name + ": " + e.Text()); })
                           : nullptr);
  }
};

TEST_F(QueueFixture, WaitsThenReplaysInOrderThenRunsAtOnce) {
  Submit("a");
  Submit("b", false);
  EXPECT_TRUE(log.empty());
  queue.BecomeReady();
  // After BecomeReady, a submit runs at once instead of waiting.
  Submit("c");
  EXPECT_EQ(log, (std::vector<std::string>{"run a", "run b", "run c"}));
}

TEST_F(QueueFixture, AWindowClosedByAReplayedOperationFailsTheRest) {
  queue.Submit([this] { log.push_back("run close"); closed = true; }, nullptr);
  Submit("b");
  Submit("c", false);
  Submit("d");
  // c has no fail, so after the closing operation only b and d leave a trace.
  queue.BecomeReady();
  EXPECT_EQ(log, (std::vector<std::string>{"run close", "b: wisp: window has been destroyed",
                                           "d: wisp: window has been destroyed"}));
}

TEST_F(QueueFixture, FailureIsFinalAndFirstErrorWins) {
  Submit("a");
  Submit("b", false);
  EXPECT_TRUE(queue.FailForGood(Error("wisp: first")));
  EXPECT_FALSE(queue.FailForGood(Error("wisp: second")));
  // The first error is kept: c and d are refused at Submit with it, BecomeReady replays nothing,
  // and b was dropped silently by the first FailForGood.
  Submit("c");
  queue.BecomeReady();  // a failed web view never runs anything
  Submit("d");
  EXPECT_EQ(log, (std::vector<std::string>{"a: wisp: first", "c: wisp: first", "d: wisp: first"}));
}

TEST_F(QueueFixture, ClosedAndNativeWindowsRefuse) {
  Submit("a");
  // Close fails what waits even though closed is still false; b is then refused by the closed
  // check.
  queue.Close();
  closed = true;
  Submit("b");
  // A native-surface queue refuses every operation even though it is neither closed nor failed.
  OperationQueue native([] { return false; }, true);
  native.Submit([this] { log.push_back("run native"); },
                [this](const Error& e) { log.push_back("native: " + e.Text()); });
  EXPECT_EQ(log, (std::vector<std::string>{"a: wisp: window has been destroyed", "b: wisp: window has been destroyed",
                                           "native: wisp: the window shows native UI, not a web page"}));
}

TEST(UserScripts, Wrapping) {
  struct Case {
    platform::UserScript script;
    std::string want;
  };
  // From the expected text: a false second flag wraps the source in a top-window check. A true
  // first flag defers it to DOMContentLoaded while the document is loading and runs it at once
  // otherwise. With both, the top-window check is the outer layer.
  for (const Case& c : std::vector<Case>{
           {{"s()", false, true}, "s()"},
           {{"s()", false, false}, "if(window===window.top){\ns()\n}"},
           {{"s()", true, true},
            "document.readyState===\"loading\"?document.addEventListener(\"DOMContentLoaded\",()=>{\ns()\n},"
            "{once:true}):(()=>{\ns()\n})();"},
           {{"s()", true, false},
            "if(window===window.top){\ndocument.readyState===\"loading\"?document.addEventListener("
            "\"DOMContentLoaded\",()=>{\ns()\n},{once:true}):(()=>{\ns()\n})();\n}"},
       }) {
    EXPECT_EQ(WrapUserScript(c.script), c.want);
  }
}

TEST(UserScripts, InjectionOrder) {
  std::vector<platform::UserScript> options = {{"runtime"}, {"prefs"}, {"preload", true}};
  auto sources = [](const std::vector<platform::UserScript>& list) {
    std::vector<std::string> out;
    for (const auto& s : list) out.push_back(s.Source);
    return out;
  };
  // The configured scripts come first in their own order, then the two extra sources in argument
  // order, each left out when empty.
  EXPECT_EQ(sources(InjectedScripts(options, "", "")), (std::vector<std::string>{"runtime", "prefs", "preload"}));
  EXPECT_EQ(sources(InjectedScripts(options, "titlebar", "open")),
            (std::vector<std::string>{"runtime", "prefs", "preload", "titlebar", "open"}));
  EXPECT_EQ(sources(InjectedScripts(options, "", "open")),
            (std::vector<std::string>{"runtime", "prefs", "preload", "open"}));
}

TEST(UserScripts, LateConfirmationOfAReplacedSetIsRemoved) {
  ScriptIds ids;
  uint64_t first = ids.Generation();
  EXPECT_TRUE(ids.Confirm(first, "1"));
  // The set is replaced while "2" of the first set is still unconfirmed.
  EXPECT_EQ(ids.Replace(), (std::vector<std::string>{"1"}));
  uint64_t second = ids.Generation();
  EXPECT_NE(first, second);
  // A confirmation under a stale generation is refused and not recorded.
  EXPECT_FALSE(ids.Confirm(first, "2"));  // the caller removes it
  EXPECT_TRUE(ids.Confirm(second, "3"));
  EXPECT_EQ(ids.Ids(), (std::vector<std::string>{"3"}));
}

}  // namespace
}  // namespace wisp::windows
