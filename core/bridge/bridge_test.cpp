/*
 * Tests that drive the bridge through a FakeHost, which records evaluated scripts and window
 * reactions as text and runs the posted UI-thread tasks on demand. Messages go in with the secret
 * prefixed, either through HandleMessage (calls then run on a worker, hence WaitForScripts) or
 * straight into HandleCall on the test thread. The fixture binds Echo and the window service, then
 * makes bridge 7 with the caller value "window 7" and the Commands object as window commands,
 * already trusted. Every bridge made by Make shares host_, so all their scripts and actions land
 * in one record.
 */
#include "core/bridge/bridge.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/bridge/fake_host.h"
#include "core/bridge/service.h"
#include "core/bridge/window_service.h"
#include "testing/exit_handlers.h"

namespace wisp {
namespace {

// Say returns its argument unchanged; Wait blocks until the call's context ends and returns that
// context's error; Who reads the caller value that ResetPage put into the page context.
class Echo {
 public:
  std::string Say(std::string text) { return text; }
  Status Wait(const ContextPtr& ctx) {
    ctx->Wait();
    // Wait has returned, so the context is done and Err is set; dereferencing it is valid here.
    return *ctx->Err();
  }
  std::string Who(const ContextPtr& ctx) {
    auto caller = ctx->ValueAs<std::string>(CallerKey());
    return caller ? *caller : "nobody";
  }
};
WISP_SERVICE(Echo, Say, Wait, Who)

class Commands : public WindowCommands {
 public:
  // Each command appends to log, so a test can check which commands ran and in what order;
  // IsMaximized always answers true.
  void Minimize() override { log += "min;"; }
  void Maximize() override { log += "max;"; }
  void Unmaximize() override { log += "unmax;"; }
  void ToggleMaximize() override { log += "toggle;"; }
  bool IsMaximized() override { return true; }
  void ToggleFullScreen() override { log += "full;"; }
  void Close() override { log += "close;"; }
  void SetTitle(const std::string& title) override { log += "title=" + title + ";"; }
  std::string log;
};

class BridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(registry_.Bind("", DescribeService(&echo_), false).ok());
    ASSERT_TRUE(BindWindowService(registry_).ok());
    host_ = std::make_shared<testing::FakeHost>();
    bridge_ = Make(false);
  }
  // Each new bridge gets a fresh secret and starts its first page before being trusted, so its
  // calls dispatch instead of being refused.
  std::shared_ptr<Bridge> Make(bool untrusted) {
    auto b = Bridge::Create(host_, BridgeOptions{7, untrusted, &registry_});
    EXPECT_TRUE(b.ok());
    auto bridge = std::move(b).TakeValue();
    bridge->ResetPage(std::make_shared<std::string>("window 7"), nullptr, commands_);
    bridge->SetTrusted(true);
    return bridge;
  }
  // Prepends the bridge's own secret, which every page message needs to have any effect.
  void Send(const std::shared_ptr<Bridge>& b, std::string_view json) { b->HandleMessage(b->Secret() + std::string(json)); }

  Echo echo_;
  ServiceRegistry registry_;
  std::shared_ptr<Commands> commands_ = std::make_shared<Commands>();
  std::shared_ptr<testing::FakeHost> host_;
  std::shared_ptr<Bridge> bridge_;
};

TEST_F(BridgeTest, SecretIsTwentySixBase32Characters) {
  ASSERT_EQ(bridge_->Secret().size(), 26u);
  // 'A'–'Z' and '2'–'7' make up the base32 alphabet; the second check shows that two bridges never
  // share a secret.
  for (char c : bridge_->Secret()) EXPECT_TRUE((c >= 'A' && c <= 'Z') || (c >= '2' && c <= '7')) << c;
  EXPECT_NE(bridge_->Secret(), Make(false)->Secret());
}

TEST_F(BridgeTest, MessagesWithoutTheSecretHaveNoEffect) {
  std::string wrong = bridge_->Secret();
  // Changing only the last character makes a secret of the right length that is still wrong.
  wrong[25] = wrong[25] == 'A' ? 'B' : 'A';
  for (std::string text : {std::string(R"({"t":"escape"})"), wrong + R"({"t":"escape"})",
                           bridge_->Secret().substr(0, 25) + R"({"t":"escape"})", std::string()}) {
    bridge_->HandleMessage(text);
  }
  // Only this message carries the full secret, so the single recorded action proves that the four
  // messages before it were ignored.
  Send(bridge_, R"({"t":"dom-ready"})");  // the one genuine message
  EXPECT_EQ(host_->Actions(), std::vector<std::string>{"dom-ready first"});
}

TEST_F(BridgeTest, CallRoundTripIsAnsweredByteForByte) {
  Send(bridge_, R"({"t":"call","id":3,"k":"p\"1","m":"Echo.Say","a":["hi \u2028"]})");
  ASSERT_TRUE(host_->WaitForScripts(1));
  EXPECT_EQ(host_->Scripts()[0],
            R"(__wisp.receive([{"t":"reply","id":3,"k":"p\"1","ok":true,"v":"hi \u2028"}]))");
}

TEST_F(BridgeTest, RefusalsAndUnknownMethods) {
  Send(bridge_, R"({"t":"call","id":1,"k":"k","m":"Echo.Nope","a":[]})");
  ASSERT_TRUE(host_->WaitForScripts(1));
  // This call has no "a" member, and it still decodes; the plugin error appears because "sql" was
  // never used.
  Send(bridge_, R"({"t":"call","id":2,"k":"k","m":"plugin:sql.Query"})");
  ASSERT_TRUE(host_->WaitForScripts(2));
  // Trust is read when each call arrives, so only the third call sees the refusal.
  bridge_->SetTrusted(false);
  Send(bridge_, R"({"t":"call","id":3,"k":"k","m":"Echo.Say","a":["x"]})");
  ASSERT_TRUE(host_->WaitForScripts(3));
  auto scripts = host_->Scripts();
  EXPECT_EQ(scripts[0], R"(__wisp.receive([{"t":"reply","id":1,"k":"k","ok":false,"e":"method Echo.Nope is not bound"}]))");
  EXPECT_EQ(scripts[1],
            R"(__wisp.receive([{"t":"reply","id":2,"k":"k","ok":false,"e":"the sql plugin is not used: call wisp.Use with it before App.Run"}]))");
  EXPECT_EQ(scripts[2],
            R"x(__wisp.receive([{"t":"reply","id":3,"k":"k","ok":false,"e":"wisp: this page is not allowed to call native methods (see PageOptions.TrustedOrigins)"}]))x");
}

TEST_F(BridgeTest, CallsCarryTheCallingWindow) {
  Send(bridge_, R"({"t":"call","id":1,"k":"k","m":"Echo.Who"})");
  ASSERT_TRUE(host_->WaitForScripts(1));
  EXPECT_EQ(host_->Scripts()[0], R"(__wisp.receive([{"t":"reply","id":1,"k":"k","ok":true,"v":"window 7"}]))");
}

// An untrusted window takes a call only when the text starts with the exact prefix {"t":"call",
// and refuses it without a worker, so the reply's flush is already posted by the time
// HandleMessage returns.
TEST_F(BridgeTest, UntrustedWindowsAnswerOnTheReceivingThreadAndTakeOnlyTheFastPath) {
  auto b = Make(true);
  Send(b, R"({"t":"dom-ready"})");
  // Not the call prefix (a space before the comma): decoded as a page message and ignored.
  Send(b, R"({"t":"call" ,"id":1,"k":"k","m":"Echo.Say","a":["x"]})");
  // The prefix alone is no call either.
  Send(b, R"({"t":"call",)");
  // Neither near-miss queued anything: the first was read as an unlisted page kind and dropped,
  // and the second failed to parse.
  EXPECT_EQ(host_->PendingTasks(), 0u);
  Send(b, R"({"t":"call","id":2,"k":"k","m":"Echo.Say","a":["x"]})");
  EXPECT_EQ(host_->PendingTasks(), 1u);  // the reply's flush, queued before HandleMessage returned
  host_->RunUntilIdle();
  ASSERT_EQ(host_->Scripts().size(), 1u);
  EXPECT_EQ(host_->Scripts()[0],
            R"x(__wisp.receive([{"t":"reply","id":2,"k":"k","ok":false,"e":"wisp: this page was opened as untrusted (PageOptions.Untrusted) and may not call native methods"}]))x");
}

TEST_F(BridgeTest, UntrustedWindowsDropLongMessagesAndIgnoreDrags) {
  auto b = Make(true);
  auto padded = [&](size_t total) {
    std::string head = b->Secret() + R"({"t":"call","id":1,"k":"k","m":"Echo.Say","a":[")";
    // Builds a call of exactly `total` bytes, secret included: the head, then x padding, then the
    // 3 closing bytes "]}.
    return head + std::string(total - head.size() - 3, 'x') + "\"]}";
  };
  ASSERT_EQ(padded(4097).size(), 4097u);
  // 4097 bytes counting the secret is dropped unread, so for an untrusted window the 4096 limit
  // covers the whole text.
  b->HandleMessage(padded(4097));
  EXPECT_EQ(host_->PendingTasks(), 0u);
  b->HandleMessage(padded(4096));
  EXPECT_EQ(host_->PendingTasks(), 1u);  // refused, but answered
  // Drag and double click are ignored in an untrusted window, while escape still reaches the host.
  Send(b, R"({"t":"drag"})");
  Send(b, R"({"t":"dblclick"})");
  Send(b, R"({"t":"escape"})");
  EXPECT_EQ(host_->Actions(), std::vector<std::string>{"escape"});
  // A trusted window takes the drags.
  Send(bridge_, R"({"t":"drag"})");
  Send(bridge_, R"({"t":"dblclick"})");
  EXPECT_EQ(host_->Actions(), (std::vector<std::string>{"escape", "drag", "dblclick"}));
}

// Each kind is tested at its limit and one byte over, on a fresh bridge so that dom-ready is
// recorded as the first time.
TEST_F(BridgeTest, PageMessagesOverTheirKindsLimitAreDropped) {
  // Each kind padded with a member the record ignores to exactly its limit
  // (taken) and one byte more (dropped unread), in every window.
  struct Case {
    std::string head;  // the message up to the padding
    size_t limit;
    std::string action;
  } cases[] = {
      {R"({"t":"escape")", 256, "escape"},
      {R"({"t":"drag")", 256, "drag"},
      {R"({"t":"theme-color","v":"#010203ff")", 256, "theme-color #010203ff"},
      {R"({"t":"content-size","w":3,"h":4,"sw":0,"sh":0)", 256, "content-size 3x4"},
      {R"({"t":"dom-ready")", 256, "dom-ready first"},
      {R"({"t":"context-menu","x":1,"y":2,"s":"sel")", 16 * 1024, "context-menu 1,2 s=sel l="},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    // Every head starts with {"t":", which is 6 bytes, so the kind runs from index 6 to the next
    // quote.
    EXPECT_EQ(PageMessageLimit(c.head.substr(6, c.head.find('"', 6) - 6)), c.limit);
    // The padding adds ,"pad":" (8 bytes) and the closing "} (2 bytes), which is where the 10
    // comes from. The secret is not part of `total`, because these limits are counted after it.
    auto padded = [&](size_t total) { return c.head + R"(,"pad":")" + std::string(total - c.head.size() - 10, 'x') + "\"}"; };
    ASSERT_EQ(padded(c.limit).size(), c.limit);
    auto fresh = Make(false);
    fresh->HandleMessage(fresh->Secret() + padded(c.limit + 1));
    EXPECT_TRUE(host_->Actions().empty());
    fresh->HandleMessage(fresh->Secret() + padded(c.limit));
    EXPECT_EQ(host_->Actions(), std::vector<std::string>{c.action});
    // Later bridges are made on a new host, so each case starts with an empty action list.
    host_ = std::make_shared<testing::FakeHost>();
  }
  // A large message of a kind the page never sends is not read either, nor
  // one whose first member is not the kind.
  for (std::string text : {R"({"t":"mystery","pad":")" + std::string(600 * 1024, 'x') + "\"}",
                           std::string(R"({"pad":1,"t":"escape"})")}) {
    Send(bridge_, text);
  }
  EXPECT_TRUE(host_->Actions().empty());
}

TEST_F(BridgeTest, PageMessagesReachTheWindow) {
  Send(bridge_, R"({"t":"context-menu","x":10.4,"y":20,"e":true,"s":"sel","l":"https://a/"})");
  Send(bridge_, R"({"t":"theme-color","v":"#112233ff"})");
  Send(bridge_, R"({"t":"content-size","w":300,"h":200,"sw":0,"sh":0})");
  Send(bridge_, R"({"t":"drop","x":5,"y":6})");
  Send(bridge_, R"({"t":"mystery"})");
  Send(bridge_, R"({"t":"theme-color","v":5})");     // wrong type: does not decode
  Send(bridge_, R"({"t":"escape","t":"drag"})");   // duplicate member
  Send(bridge_, R"(not json)");
  // The context-menu position 10.4 is recorded as 10. The mistyped theme colour, the duplicate
  // "t", the unknown kind and the non-JSON text leave no trace.
  EXPECT_EQ(host_->Actions(), (std::vector<std::string>{"context-menu 10,20 e s=sel l=https://a/",
                                                        "theme-color #112233ff", "content-size 300x200", "drop 5,6"}));
}

TEST_F(BridgeTest, EventsWaitForDOMReadyInOrderAndRepliesDoNot) {
  // FakeHost's SendReadyEvents sends these names at dom-ready, after the held events have moved
  // out, so they come last in that flush.
  host_->ready_events = {"wisp:title-bar", "wisp:locale"};
  bridge_->SendEvent("first", "1");
  bridge_->SendEvent("second", R"({"a":[]})");
  host_->RunUntilIdle();
  EXPECT_TRUE(host_->Scripts().empty());

  // A reply is never held: it is flushed while both events still wait for dom-ready.
  bridge_->Enqueue(false, EncodeReply(9, "tok", Result<std::string>(std::string("true"))));
  host_->RunUntilIdle();
  ASSERT_EQ(host_->Scripts().size(), 1u);
  EXPECT_EQ(host_->Scripts()[0], R"(__wisp.receive([{"t":"reply","id":9,"k":"tok","ok":true,"v":true}]))");

  Send(bridge_, R"({"t":"dom-ready"})");
  // No RunUntilIdle is needed: the dom-ready flush happens inside HandleMessage, and it delivers
  // the held events in the order they were sent.
  ASSERT_EQ(host_->Scripts().size(), 2u);
  EXPECT_EQ(host_->Scripts()[1],
            R"(__wisp.receive([{"t":"event","n":"first","p":1},{"t":"event","n":"second","p":{"a":[]}},)"
            R"({"t":"event","n":"wisp:title-bar","p":{}},{"t":"event","n":"wisp:locale","p":{}}]))");
  host_->RunUntilIdle();
  EXPECT_EQ(host_->Scripts().size(), 2u);  // the flush already sent everything

  // Once ready, events go at once; a page shown again from the cache reports
  // ready again, which is not the first time.
  bridge_->SendEvent("third", "null");
  host_->RunUntilIdle();
  EXPECT_EQ(host_->Scripts().back(), R"(__wisp.receive([{"t":"event","n":"third","p":null}]))");
  Send(bridge_, R"({"t":"dom-ready"})");
  EXPECT_EQ(host_->Actions(), (std::vector<std::string>{"dom-ready first", "dom-ready"}));
}

// Three things from earlier generations are dropped: a reply queued before the reset, a call of
// the first page that finishes after it, and an event held for the second page, which never
// reported ready before the third page began.
TEST_F(BridgeTest, NothingForAPageThatIsOverReachesTheNext) {
  // A call of the first page that ends after the second page arrived (its
  // context cancelled by the reset), a reply queued but not yet flushed, and
  // an event held for a page that never became ready: none is sent.
  Send(bridge_, R"({"t":"dom-ready"})");
  ContextPtr first_page = bridge_->PageContext();
  uint64_t first = bridge_->PageGeneration();
  bridge_->Enqueue(false, EncodeReply(1, "k1", Result<std::string>(std::string(R"("queued")"))));
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  EXPECT_EQ(bridge_->PageGeneration(), first + 1);
  EXPECT_TRUE(first_page->Done());
  // This reply is tagged with the first page's generation, so it is dropped when it is flushed.
  bridge_->HandleCall(first_page, R"({"t":"call","id":2,"k":"k1","m":"Echo.Say","a":["late"]})", true);
  bridge_->SendEvent("held", "1");
  bridge_->ResetPage(nullptr, nullptr, nullptr);
  host_->RunUntilIdle();
  Send(bridge_, R"({"t":"dom-ready"})");
  host_->RunUntilIdle();
  for (const auto& s : host_->Scripts()) {
    EXPECT_EQ(s.find("queued"), std::string::npos) << s;
    EXPECT_EQ(s.find("late"), std::string::npos) << s;
    EXPECT_EQ(s.find("held"), std::string::npos) << s;
  }
  // The current page's own calls are answered.
  bridge_->HandleCall(bridge_->PageContext(), R"({"t":"call","id":3,"k":"k3","m":"Echo.Say","a":["now"]})", true);
  host_->RunUntilIdle();
  ASSERT_FALSE(host_->Scripts().empty());
  EXPECT_EQ(host_->Scripts().back(), R"(__wisp.receive([{"t":"reply","id":3,"k":"k3","ok":true,"v":"now"}]))");
}

// This event was sent before any page of this window reported ready, and it survives the reset to
// the page that commits. In the previous test, by contrast, the first page had already been ready.
TEST_F(BridgeTest, EventsSentBeforeTheFirstPageWaitForIt) {
  auto b = *Bridge::Create(host_, BridgeOptions{8, false, &registry_});
  b->ResetPage(nullptr, nullptr, nullptr);  // the window is made
  b->SendEvent("early", "1");
  b->ResetPage(nullptr, nullptr, nullptr);  // its first page commits
  Send(b, R"({"t":"dom-ready"})");
  ASSERT_EQ(host_->Scripts().size(), 1u);
  EXPECT_EQ(host_->Scripts()[0], R"(__wisp.receive([{"t":"event","n":"early","p":1}]))");
}

TEST_F(BridgeTest, HeldEventsKeepTheNewest1024) {
  // With kMaxHeld at 1024, the 1030 events lose their six oldest (payloads 0 to 5), and the flush
  // starts at payload 6.
  for (int i = 0; i < 1030; ++i) bridge_->SendEvent("e", std::to_string(i));
  Send(bridge_, R"({"t":"dom-ready"})");
  ASSERT_EQ(host_->Scripts().size(), 1u);
  const std::string s = host_->Scripts()[0];
  EXPECT_EQ(s.rfind(R"(__wisp.receive([{"t":"event","n":"e","p":6},)", 0), 0u);
  EXPECT_NE(s.find(R"({"t":"event","n":"e","p":1029}]))"), std::string::npos);
  size_t count = 0;
  for (size_t at = s.find("\"t\":\"event\""); at != std::string::npos; at = s.find("\"t\":\"event\"", at + 1)) ++count;
  EXPECT_EQ(count, 1024u);
}

// Replies queued from four threads while a flush is already pending post no further task, so all
// 100 replies go out in one script.
TEST_F(BridgeTest, ABurstOfRepliesIsOneEvaluation) {
  std::vector<std::thread> workers;
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i)
        bridge_->Enqueue(false, EncodeReply(t * 100 + i, "k", Result<std::string>(std::string("0"))));
    });
  for (auto& w : workers) w.join();
  EXPECT_EQ(host_->PendingTasks(), 1u);
  host_->RunUntilIdle();
  ASSERT_EQ(host_->Scripts().size(), 1u);
  size_t count = 0;
  for (size_t at = host_->Scripts()[0].find("\"reply\""); at != std::string::npos;
       at = host_->Scripts()[0].find("\"reply\"", at + 1))
    ++count;
  EXPECT_EQ(count, 100u);
}

TEST_F(BridgeTest, NothingIsSentWithoutAPage) {
  // With native content shown, nothing is posted at all. Without a web view, the flush still runs
  // but evaluates nothing.
  host_->shows_content = true;
  bridge_->Enqueue(false, EncodeReply(1, "k", Result<std::string>(std::string("0"))));
  EXPECT_EQ(host_->PendingTasks(), 0u);
  host_->shows_content = false;
  host_->has_web_view = false;
  bridge_->Enqueue(false, EncodeReply(1, "k", Result<std::string>(std::string("0"))));
  host_->RunUntilIdle();
  EXPECT_TRUE(host_->Scripts().empty());
}

TEST_F(BridgeTest, EncodedTexts) {
  // head, value and tail joined make the whole message. A "</script>" token is sent as it stands,
  // and an error's newline and U+2029 are JSON-escaped.
  OutMessage ok = EncodeReply(-5, "t</script>", Result<std::string>(std::string(R"({"x":1})")));
  EXPECT_EQ(ok.head + ok.value + std::string(ok.tail), R"({"t":"reply","id":-5,"k":"t</script>","ok":true,"v":{"x":1}})");
  OutMessage bad = EncodeReply(2, "k", Result<std::string>(Error("line\nbreak \u2029")));
  EXPECT_EQ(bad.head + bad.value + std::string(bad.tail),
            R"({"t":"reply","id":2,"k":"k","ok":false,"e":"line\nbreak \u2029"})");
  OutMessage ev = EncodeEvent("wisp:\"x\"", "[]");
  EXPECT_EQ(ev.head + ev.value + std::string(ev.tail), R"({"t":"event","n":"wisp:\"x\"","p":[]})");
}

TEST_F(BridgeTest, MalformedCallsAreLoggedAndNotAnswered) {
  // 100000 levels of nesting exceed the JSON depth limit, so the call fails to parse rather than
  // failing to decode.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::string message;
    std::string want;
  } cases[] = {
      {R"({"t":"call","id":"one"})", "json: cannot unmarshal string into value of type int64"},
      {R"({"t":"call","id":1e300,"k":"k","m":"Echo.Say","a":["x"]})",
       "json: cannot unmarshal number 1e+300 into value of type int64"},
      {R"({"t":"call","id":-9.3e18,"k":"k","m":"Echo.Say","a":["x"]})",
       "json: cannot unmarshal number -9300000000000000000 into value of type int64"},
      {R"({"t":"call","id":1,"k":"k","m":"Echo.Say","a":[)" + deep + "]}", std::string(json::kTooDeepText)},
  };
  // The variable is static because the sink is a lambda with no captures and can only reach it
  // that way.
  static std::string logged;
  auto previous = SetDiagnosticSink([](const std::string& line) { logged += line; });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.want);
    logged.clear();
    bridge_->HandleCall(bridge_->PageContext(), c.message, true);
    EXPECT_EQ(logged, "wisp: malformed call from window 7: " + c.want);
    // A malformed call is logged with its window's number and gets no reply, not even an error
    // one.
    EXPECT_EQ(host_->PendingTasks(), 0u);
  }
  SetDiagnosticSink(previous);
}

// The wisp:window methods act on the window commands that ResetPage gave the page context: the
// title and minimize land in that log, and IsMaximized answers true.
TEST_F(BridgeTest, WindowServiceActsOnTheCallingWindow) {
  Send(bridge_, R"({"t":"call","id":1,"k":"k","m":"wisp:window.SetTitle","a":["Hello"]})");
  ASSERT_TRUE(host_->WaitForScripts(1));
  Send(bridge_, R"({"t":"call","id":2,"k":"k","m":"wisp:window.IsMaximized","a":[]})");
  ASSERT_TRUE(host_->WaitForScripts(2));
  Send(bridge_, R"({"t":"call","id":3,"k":"k","m":"wisp:window.Minimize"})");
  ASSERT_TRUE(host_->WaitForScripts(3));
  EXPECT_EQ(commands_->log, "title=Hello;min;");
  EXPECT_EQ(host_->Scripts()[1], R"(__wisp.receive([{"t":"reply","id":2,"k":"k","ok":true,"v":true}]))");
}

// The call runs in a death-test child that counts the exit handlers registered while it dispatches
// and exits with that count, so code 0 means none were registered. Code 100 means no reply
// arrived.
TEST_F(BridgeTest, CallsLeaveNothingToTearDownAtExit) {
  // Calls run on detached workers, which may still dispatch one while the process exits.
  if (!testing::kCountsExitHandlers) GTEST_SKIP() << "cannot count exit handlers here";
  ::testing::FLAGS_gtest_death_test_style = "threadsafe";
  EXPECT_EXIT(std::_Exit(testing::ExitHandlersRegisteredBy([&] {
                Send(bridge_, R"({"t":"call","id":1,"k":"k","m":"Echo.Who"})");
                if (!host_->WaitForScripts(1)) std::_Exit(100);
              })),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace wisp
