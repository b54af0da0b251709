// Evaluation of page script with a result: the async wrapper, the retry of a
// statement list, and the wait for whichever of answer, cancellation or
// closing comes first.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

#include "base/json.h"
#include "base/quote.h"
#include "core/bridge/bridge.h"
#include "core/bridge/eval_script.h"

namespace wisp {

// The results of one evaluation: at most one each of the answer, a
// cancellation and the window closing, so three never block a deliverer.
struct EvalWait {
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Result<std::string>> items;
  std::weak_ptr<BridgeHost> host;

  void Deliver(Result<std::string> r) {
    {
      std::unique_lock lock(mu);
      cv.wait(lock, [&] { return items.size() < 3; });
      items.push_back(std::move(r));
    }
    cv.notify_all();
    if (auto h = host.lock()) h->Wake();
  }
  // The first delivery, or nothing once `deadline` (when given) passed.
  std::optional<Result<std::string>> TakeUntil(std::optional<std::chrono::steady_clock::time_point> deadline) {
    std::unique_lock lock(mu);
    auto ready = [&] { return !items.empty(); };
    if (!deadline) cv.wait(lock, ready);
    else if (!cv.wait_until(lock, *deadline, ready)) return std::nullopt;
    auto r = std::move(items.front());
    items.pop_front();
    cv.notify_all();
    return r;
  }
  std::optional<Result<std::string>> TryTake() {
    std::lock_guard lock(mu);
    if (items.empty()) return std::nullopt;
    auto r = std::move(items.front());
    items.pop_front();
    cv.notify_all();
    return r;
  }
};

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

Result<std::string> Bridge::AwaitEval(const std::shared_ptr<EvalWait>& wait, std::chrono::nanoseconds timeout) {
  using Clock = std::chrono::steady_clock;
  // A page can keep its promise from ever settling (it owns Promise.prototype
  // and everything else the wrapper touches), so the wait is bounded.
  std::optional<Clock::time_point> deadline;
  if (timeout.count() > 0) deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(timeout);
  auto host = host_.lock();
  if (host && host->IsMainThread()) {
    for (;;) {
      if (auto r = wait->TryTake()) return std::move(*r);
      if (deadline && Clock::now() >= *deadline) break;
      host->Step();
    }
  } else if (auto r = wait->TakeUntil(deadline)) {
    return std::move(*r);
  }
  return Error("wisp: the page did not answer within " + DurationText(timeout));
}

Result<std::string> Bridge::Eval(const ContextPtr& ctx, std::string script) {
  auto host = host_.lock();
  if (!host) return Error("wisp: window has been destroyed", ErrKind::kWindowDestroyed);
  if (host->ShowsContent()) return Error("wisp: the window shows Content, not a web page");
  script = TrimScript(script);

  auto wait = std::make_shared<EvalWait>();
  wait->host = host_;
  std::function<void()> remove_closed;
  bool ran = host->RunOnMain([&] {
    if (host->LoopStopped()) {
      wait->Deliver(Error("wisp: the event loop has stopped", ErrKind::kLoopStopped));
      return;
    }
    remove_closed = host->OnClosed([wait] {
      wait->Deliver(Error("wisp: window has been destroyed", ErrKind::kWindowDestroyed));
    });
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
  if (!ran) return Error("wisp: the event loop has stopped", ErrKind::kLoopStopped);

  uint64_t cancel_id = 0;
  if (ctx) {
    std::weak_ptr<Context> weak_ctx = ctx;
    cancel_id = ctx->AddCallback([wait, weak_ctx] {
      auto c = weak_ctx.lock();
      wait->Deliver(c && c->Err() ? *c->Err() : ContextCanceled());
    });
  }
  Result<std::string> outcome = AwaitEval(wait, EvalTimeout());
  if (ctx && cancel_id) ctx->RemoveCallback(cancel_id);
  if (remove_closed) remove_closed();
  if (!outcome.ok()) return outcome;
  return ParseEvalOutcome(outcome.Value());
}

}  // namespace wisp
