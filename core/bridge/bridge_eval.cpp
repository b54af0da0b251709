// Evaluation of page script with a result: the async wrapper, the retry of a
// statement list, and the wait for whichever of answer, cancellation or
// closing comes first.

#include <chrono>
#include <optional>

#include "base/json.h"
#include "base/one_shot.h"
#include "base/quote.h"
#include "core/bridge/bridge.h"
#include "core/bridge/eval_script.h"

namespace wisp {

namespace {

// "5s", "1.5s", "250ms": how the timeout reads in its error.
std::string DurationText(std::chrono::nanoseconds d) {
  int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  if (ms < 1000) return std::to_string(ms) + "ms";
  std::string text = std::to_string(ms / 1000);
  if (int64_t rest = ms % 1000) {
    std::string frac = std::to_string(1000 + rest).substr(1);
    while (frac.back() == '0') frac.pop_back();
    text += "." + frac;
  }
  return text + "s";
}

}  // namespace

Result<std::string> Bridge::Eval(const ContextPtr& ctx, std::string script) {
  auto host = host_.lock();
  if (!host) return WindowDestroyedError();
  if (host->ShowsContent()) return ShowsContentError();
  script = TrimScript(script);

  // Whichever of the answer, a cancellation or the window closing comes first.
  auto wait = std::make_shared<OneShot<Result<std::string>>>(host->Queue());
  std::function<void()> remove_closed;
  bool ran = host->Queue().OnMain([&] {
    if (host->LoopStopped()) {
      wait->Deliver(LoopStoppedError());
      return;
    }
    remove_closed = host->OnClosed([wait] { wait->Deliver(WindowDestroyedError()); });
    std::weak_ptr<BridgeHost> weak_host = host_;
    host->CallAsyncFunction(EvalExpressionBody(script), [wait, weak_host, script](Result<std::string> r) {
      auto h = weak_host.lock();
      if (!r.ok() && h && r.Err().Text().rfind("SyntaxError", 0) == 0) {
        // A statement list (say, one ending in `return x`) is no expression.
        h->CallAsyncFunction(EvalStatementBody(script), [wait](Result<std::string> r2) { wait->Deliver(std::move(r2)); });
        return;
      }
      wait->Deliver(std::move(r));
    });
  });
  if (!ran) return LoopStoppedError();

  uint64_t cancel_id = 0;
  if (ctx) {
    std::weak_ptr<Context> weak_ctx = ctx;
    cancel_id = ctx->AddCallback([wait, weak_ctx] {
      auto c = weak_ctx.lock();
      wait->Deliver(c && c->Err() ? *c->Err() : ContextCanceled());
    });
  }
  // A page can keep its promise from ever settling (it owns Promise.prototype
  // and everything else the wrapper touches), so the wait is bounded.
  const std::chrono::nanoseconds timeout = EvalTimeout();
  std::optional<Result<std::string>> outcome;
  if (timeout.count() > 0) {
    using Clock = std::chrono::steady_clock;
    outcome = wait->AwaitUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout));
  } else {
    outcome = wait->Await();
  }
  if (ctx && cancel_id) ctx->RemoveCallback(cancel_id);
  if (remove_closed) remove_closed();
  if (!outcome) return Error("wisp: the page did not answer within " + DurationText(timeout));
  if (!outcome->ok()) return std::move(*outcome);
  return ParseEvalOutcome(outcome->Value());
}

}  // namespace wisp
