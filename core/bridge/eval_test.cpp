/*
 * Tests script evaluation at two levels. The first level checks the exact wrapper texts and how
 * ParseEvalOutcome maps each shape of answer. The second checks Bridge::Eval against a FakeHost
 * whose async_answer plays the page. The fixture builds the bridge on the test thread, which
 * FakeHost counts as its UI thread. The worker-thread tests therefore drive the queue by calling
 * Step on the test thread. They then end each wait by cancelling, closing or running out of time.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "base/json.h"
#include "core/bridge/bridge.h"
#include "core/bridge/eval_script.h"
#include "core/bridge/fake_host.h"

namespace wisp {
namespace {

TEST(EvalScript, WrapperTexts) {
  EXPECT_EQ(TrimScript("1+1; \t\r\n;"), "1+1");
  EXPECT_EQ(TrimScript(";;"), "");
  // Must match kWrapperHead character for character, since the tests below compare whole bodies.
  const std::string head =
      "return(async p=>{let h;try{return JSON.stringify({ok:true,v:await new Promise((ok,no)=>{try{addEventListener('"
      "pagehide',h=()=>no(h),true)}catch{}p.then(ok,no)})})}catch(e){return JSON.stringify(e===h?{left:true}:{ok:false,e:"
      "String(e&&e.message||e)})}finally{try{removeEventListener('pagehide',h,true)}catch{}}})(";
  EXPECT_EQ(EvalExpressionBody("1+1"), head + "(async()=>(\n1+1\n))())");
  EXPECT_EQ(EvalStatementBody("return 2"), head + "(async()=>{\nreturn 2\n})())");
}

TEST(EvalScript, Outcomes) {
  // The value nests 100000 arrays, deeper than json::Parse accepts. ParseEvalOutcome returns that
  // error unprefixed, so the expected text is kTooDeepText alone.
  const std::string deep = R"({"ok":true,"v":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
  const std::string too_deep = "!" + std::string(json::kTooDeepText);
  struct Case {
    std::string text;
    std::string want;  // the value's JSON, or "!" + error text
  } cases[] = {
      {R"({"ok":true,"v":{"a":[1,2]}})", R"({"a":[1,2]})"},
      {R"({"ok":true})", ""},
      {R"({"ok":false,"e":"x is not defined"})", "!wisp: javascript error: x is not defined"},
      {R"({"left":true})", "!wisp: the page navigated away before it answered"},
      {R"(undefined)", "!wisp: unexpected eval result \"undefined\": json: "},
      {R"({"ok":"yes"})",
       "!wisp: unexpected eval result \"{\\\"ok\\\":\\\"yes\\\"}\": json: cannot unmarshal string into value of type bool"},
      {deep, too_deep},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = ParseEvalOutcome(c.text);
    if (c.want[0] == '!') {
      ASSERT_FALSE(r.ok());
      // Only a prefix of the error text is compared. The "undefined" case therefore checks up to
      // "json: " and leaves the parser's own message free.
      EXPECT_EQ(r.Err().Text().substr(0, c.want.size() - 1), c.want.substr(1));
    } else {
      ASSERT_TRUE(r.ok()) << r.Err().Text();
      EXPECT_EQ(*r, c.want);
    }
  }
}

class EvalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = std::make_shared<testing::FakeHost>();
    bridge_ = *Bridge::Create(host_, BridgeOptions{1, false, nullptr});
  }
  std::shared_ptr<testing::FakeHost> host_;
  std::shared_ptr<Bridge> bridge_;
};

TEST_F(EvalTest, ExpressionOnTheUIThread) {
  host_->async_answer = [](const std::string&) -> Result<std::string> { return std::string(R"({"ok":true,"v":2})"); };
  // "1+1;\n" is trimmed to "1+1" before wrapping, as the recorded body shows. The answer's `v` of
  // 2 comes back as the text "2".
  auto r = bridge_->Eval(Context::Background(), "1+1;\n");
  ASSERT_TRUE(r.ok()) << r.Err().Text();
  EXPECT_EQ(*r, "2");
  ASSERT_EQ(host_->async_bodies.size(), 1u);
  EXPECT_EQ(host_->async_bodies[0], EvalExpressionBody("1+1"));
}

TEST_F(EvalTest, AStatementListIsRetriedOnce) {
  host_->async_answer = [](const std::string& body) -> Result<std::string> {
    // Only the expression form is refused, so Eval must try the statement form as well. That gives
    // two recorded bodies, and the string value comes back JSON-quoted.
    if (body.find("(async()=>(\n") != std::string::npos) return Error("SyntaxError: Unexpected token 'return'");
    return std::string(R"({"ok":true,"v":"s"})");
  };
  auto r = bridge_->Eval(nullptr, "return 's'");
  ASSERT_TRUE(r.ok()) << r.Err().Text();
  EXPECT_EQ(*r, R"("s")");
  EXPECT_EQ(host_->async_bodies.size(), 2u);
}

TEST_F(EvalTest, EngineErrorsAreReturnedAsTheyAre) {
  // This error is not a syntax error, and a single recorded body shows Eval did not retry.
  host_->async_answer = [](const std::string&) -> Result<std::string> { return Error("TypeError: boom"); };
  auto r = bridge_->Eval(nullptr, "x()");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), "TypeError: boom");
  EXPECT_EQ(host_->async_bodies.size(), 1u);
}

TEST_F(EvalTest, FromAWorkerCancelledOrClosed) {
  // No answer ever comes: cancellation and closing each end the wait.
  auto [ctx, cancel] = Context::WithCancel(Context::Background());
  Result<std::string> r = std::string();
  // `r` is written by the worker and read only after join.
  std::thread worker([&, ctx = ctx] { r = bridge_->Eval(ctx, "new Promise(()=>{})"); });
  while (host_->async_bodies.empty()) host_->Step();
  cancel();
  worker.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), "context canceled");

  std::thread worker2([&] { r = bridge_->Eval(nullptr, "new Promise(()=>{})"); });
  while (host_->async_bodies.size() < 2) host_->Step();
  // Close fires the host's closed listeners, which is what ends this second wait.
  host_->Close();
  worker2.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), "wisp: window has been destroyed");
}

TEST_F(EvalTest, APageThatNeverAnswersRunsOutOfTime) {
  // The page broke its promises: no answer, no cancellation, no closing.
  bridge_->SetEvalTimeout(std::chrono::milliseconds(50));
  const std::string want = "wisp: the page did not answer within 50ms";
  // No other thread steps the queue here, so the timeout alone must end the call.
  auto r = bridge_->Eval(nullptr, "new Promise(()=>{})");  // on the UI thread
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), want);

  std::atomic<bool> done{false};
  std::thread worker([&] {
    r = bridge_->Eval(Context::Background(), "new Promise(()=>{})");
    done = true;
  });
  // Generous: the worker must not wait for the page as long as this.
  auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done && std::chrono::steady_clock::now() < give_up) host_->Step();
  // Closing lets the join below return even if the worker ignored the timeout, so a failure shows
  // up as a wrong error instead of a hung test.
  if (!done) host_->Close();  // lets a worker that would wait for ever go
  worker.join();
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.Err().Text(), want);

  EXPECT_EQ(bridge_->EvalTimeout(), std::chrono::milliseconds(50));
  // A bridge built with default options waits 5 seconds.
  EXPECT_EQ(Bridge::Create(host_, BridgeOptions{})->get()->EvalTimeout(), std::chrono::seconds(5));
  bridge_->SetEvalTimeout(std::chrono::milliseconds(1500));
  // 1500ms is written as "1.5s" in the message.
  EXPECT_EQ(bridge_->Eval(nullptr, "new Promise(()=>{})").Err().Text(), "wisp: the page did not answer within 1.5s");
}

TEST_F(EvalTest, RefusedWithoutAPageOrALoop) {
  host_->shows_content = true;
  EXPECT_EQ(bridge_->Eval(nullptr, "1").Err().Text(), "wisp: the window shows Content, not a web page");
  // Each refusal is checked with the other condition turned off.
  host_->shows_content = false;
  host_->loop_stopped = true;
  EXPECT_EQ(bridge_->Eval(nullptr, "1").Err().Text(), "wisp: the event loop has stopped");
}

}  // namespace
}  // namespace wisp
