// The WebView2 host's pure decisions: retries, navigation records, load and
// process-failure reports, file URLs, the keys kept from the browser, and the
// developer-protocol answers of async functions.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json.h"
#include "windows/devtools_result.h"
#include "windows/web_view_rules.h"

namespace wisp::windows {
namespace {

// Creation failures with kAccessDenied are retried after 1000 ms and then 2000 ms, and the third
// failure is final with no delay. kHresultInvalidState is final on its first failure. Every final
// row here carries delay 0.
TEST(WebViewRules, ControllerRetriesBackOffThenGiveUp) {
  struct Case {
    uint32_t hr;
    int failures;
    bool final;
    uint32_t delay_ms;
  };
  const uint32_t kAccessDenied = 0x80070005;
  for (const Case& c : std::vector<Case>{
           {kAccessDenied, 1, false, 1000},
           {kAccessDenied, 2, false, 2000},
           {kAccessDenied, 3, true, 0},
           {kHresultInvalidState, 1, true, 0},
       }) {
    CreationVerdict v = AfterCreationFailure(c.hr, c.failures);
    EXPECT_EQ(v.final, c.final) << c.failures;
    EXPECT_EQ(v.delay_ms, c.delay_ms) << c.failures;
  }
  // The shared schedule doubles up to a minute and stays there.
  EXPECT_EQ(RetryDelayMs(6), 32000u);
  // Doubling the sixth step's 32000 ms would give 64000, which is past the one-minute cap, so the
  // seventh step is 60000. The fortieth step checks that a much larger count still lands on the
  // cap.
  EXPECT_EQ(RetryDelayMs(7), 60000u);
  EXPECT_EQ(RetryDelayMs(40), 60000u);
}

// A programmatic load, a reload or a history move is unasked, while the page's own new-document
// navigation is not. Reload is set only for kNavigationReload. With no kind at all, both flags
// stay false. Each record keeps the given URL and is marked main-frame.
TEST(WebViewRules, NavigationRecords) {
  struct Case {
    std::optional<int> kind;
    bool programmatic, user;
    bool unasked, reload;
  };
  for (const Case& c : std::vector<Case>{
           {kNavigationNewDocument, false, true, false, false},  // the page's own link: asked
           {kNavigationNewDocument, true, false, true, false},   // LoadURL/LoadHTML
           {kNavigationReload, false, true, true, true},
           {kNavigationBackOrForward, false, true, true, false},
           {std::nullopt, false, false, false, false},  // runtime too old to say
       }) {
    platform::Navigation n = NavigationRecord("wisp://localhost/", c.user, c.kind, c.programmatic);
    EXPECT_EQ(n.URL, "wisp://localhost/");
    EXPECT_TRUE(n.IsMainFrame);
    EXPECT_EQ(n.UserInitiated, c.user);
    // value_or(-1) prints -1 for the row without a kind, so a failure in that row is still
    // labelled.
    EXPECT_EQ(n.Unasked, c.unasked) << c.kind.value_or(-1);
    EXPECT_EQ(n.Reload, c.reload) << c.kind.value_or(-1);
  }
}

// A canceled operation yields no report at all. Every other status, zero included, becomes the
// same text with its number appended. Process-failure kinds 0 to 3 map to reasons, with 1 and 3
// both reported as crashed. Kinds 4 to 6 give none.
TEST(WebViewRules, LoadAndProcessReports) {
  EXPECT_EQ(LoadFailureText(kWebErrorOperationCanceled), std::nullopt);
  EXPECT_EQ(LoadFailureText(7), "navigation failed (COREWEBVIEW2_WEB_ERROR_STATUS 7)");
  EXPECT_EQ(LoadFailureText(0), "navigation failed (COREWEBVIEW2_WEB_ERROR_STATUS 0)");

  const std::vector<std::optional<std::string>> want = {
      "browser-exited", "crashed", "unresponsive", "crashed", std::nullopt, std::nullopt, std::nullopt};
  for (int kind = 0; kind < static_cast<int>(want.size()); ++kind) {
    EXPECT_EQ(RenderProcessGoneReason(kind), want[kind]) << kind;
  }
}

TEST(WebViewRules, FileAndHtmlLoads) {
  EXPECT_EQ(FileURL("C:\\Games\\Pello\\index.html"), "file:///C:/Games/Pello/index.html");
  EXPECT_EQ(FileURL("C:\\My Games\\a#b.html"), "file:///C:/My%20Games/a%23b.html");
  for (auto [base, navigates] : std::vector<std::pair<std::string, bool>>{
           {"", false}, {"about:blank", false}, {"ABOUT:blank", false},
           {"wisp://localhost/", true}, {"https://example.org/a/", true}}) {
    EXPECT_EQ(LoadsAtBaseURL(base), navigates) << base;
  }
}

// With no colour and no transparency there is nothing to set. Transparency gives the clear colour
// whatever was asked. A partly transparent colour such as alpha 128 is made opaque (255), while
// alpha 0 becomes clear.
TEST(WebViewRules, Background) {
  using platform::Color;
  const Color clear{0, 0, 0, 0};
  EXPECT_EQ(WebViewBackground(std::nullopt, false), std::nullopt);
  EXPECT_EQ(WebViewBackground(std::nullopt, true), clear);
  EXPECT_EQ(WebViewBackground(Color{10, 20, 30, 255}, false), (Color{10, 20, 30, 255}));
  EXPECT_EQ(WebViewBackground(Color{10, 20, 30, 128}, false), (Color{10, 20, 30, 255}));
  EXPECT_EQ(WebViewBackground(Color{10, 20, 30, 0}, false), clear);
  EXPECT_EQ(WebViewBackground(Color{10, 20, 30, 255}, true), clear);
}

// These keys are kept from the browser: F5 with each tried modifier, Ctrl+R with or without Shift,
// Alt+Left, Alt+Right, and 0xA6 to 0xA8 unmodified. These keys are not kept: plain R, Ctrl+Alt+R,
// plain or Ctrl arrows, Backspace, and the Ctrl editing shortcuts.
TEST(WebViewRules, KeysThatWouldLeaveThePage) {
  struct Case {
    uint32_t vk;
    unsigned mods;
    bool kept;
  };
  const uint32_t kF5 = 0x74, kR = 0x52, kLeft = 0x25, kRight = 0x27, kBack = 0x08;
  for (const Case& c : std::vector<Case>{
           {kF5, 0, true}, {kF5, kModShift, true}, {kF5, kModCtrl, true},
           {kR, kModCtrl, true}, {kR, kModCtrl | kModShift, true},
           {kR, 0, false}, {kR, kModCtrl | kModAlt, false},  // typing r, AltGr+R
           {kLeft, kModAlt, true}, {kRight, kModAlt, true}, {kLeft, 0, false}, {kLeft, kModCtrl, false},
           {0xA6, 0, true}, {0xA7, 0, true}, {0xA8, 0, true},
           {kBack, 0, false},  // deleting text
           {'C', kModCtrl, false}, {'X', kModCtrl, false}, {'V', kModCtrl, false},
           {'A', kModCtrl, false}, {'Z', kModCtrl, false}, {'Y', kModCtrl, false},
       }) {
    EXPECT_EQ(KeepsPageKey(c.vk, c.mods), c.kept) << std::hex << c.vk << " mods " << c.mods;
  }
}

// The body is wrapped in an async arrow function that is called at once, with a newline on each
// side, so a line comment at the end of the body cannot swallow the closing brace. U+2028 survives
// the JSON round trip.
TEST(AsyncFunction, ParamsRunTheBodyAsAnAsyncFunction) {
  auto params = json::Parse(AsyncFunctionParams("return \"a\u2028b\";"));
  ASSERT_TRUE(params.ok());
  EXPECT_EQ((*params)["expression"], "(async () => {\nreturn \"a\u2028b\";\n})()");
  EXPECT_EQ((*params)["awaitPromise"], true);
  EXPECT_EQ((*params)["returnByValue"], true);
}

// A string result is returned as its own text, which here is itself JSON. A number or undefined
// still succeeds but yields empty text. An exception fails with its description when there is one,
// and otherwise with exceptionDetails.text.
TEST(AsyncFunction, Results) {
  struct Case {
    std::string json;
    bool ok;
    std::string text;  // value or error text
  };
  for (const Case& c : std::vector<Case>{
           {R"({"result":{"type":"string","value":"{\"a\":1}"}})", true, "{\"a\":1}"},
           {R"({"result":{"type":"number","value":5}})", true, ""},
           {R"({"result":{"type":"undefined"}})", true, ""},
           {R"({"result":{},"exceptionDetails":{"text":"Uncaught","exception":{"description":"Error: no\n    at x"}}})",
            false, "Error: no\n    at x"},
           {R"j({"result":{},"exceptionDetails":{"text":"Uncaught (in promise)"}})j", false, "Uncaught (in promise)"},
       }) {
    Result<std::string> r = AsyncFunctionResult(c.json);
    ASSERT_EQ(r.ok(), c.ok) << c.json;
    EXPECT_EQ(r.ok() ? r.Value() : r.Err().Text(), c.text) << c.json;
  }
}

// Only a Runtime.evaluate reply saying the target navigated or closed becomes kNavigatedAwayText,
// whether the message sits inside an error object or at top level. Other methods or messages
// append ": message" to the call's text. An empty or message-less reply leaves the call's text as
// it is.
TEST(AsyncFunction, FailedCallsAreRefined) {
  const Error call("wisp: Runtime.evaluate failed (HRESULT 0x80004005)");
  const std::string navigated = R"({"error":{"code":-32000,"message":"Inspected target navigated or closed"}})";
  struct Case {
    std::string method, json, text;
  };
  for (const Case& c : std::vector<Case>{
           {"Runtime.evaluate", navigated, kNavigatedAwayText},
           {"Runtime.evaluate", R"({"code":-32000,"message":"Inspected target navigated or closed"})",
            kNavigatedAwayText},
           {"Page.reload", navigated, call.Text() + ": Inspected target navigated or closed"},
           {"Runtime.evaluate", R"({"error":{"code":-32602,"message":"Invalid parameters"}})",
            call.Text() + ": Invalid parameters"},
           {"Runtime.evaluate", "", call.Text()},
           {"Runtime.evaluate", "{}", call.Text()},
       }) {
    EXPECT_EQ(RefineDevToolsError(c.method, call, c.json).Text(), c.text) << c.method << " " << c.json;
  }
}

}  // namespace
}  // namespace wisp::windows
