// The call half of the bridge: each call on a worker of its own, dispatch with
// the trust checks, and the cancellation tables.

#include <utility>

#include "base/json.h"
#include "base/worker_pool.h"
#include "core/bridge/bridge.h"
#include "core/bridge/codec.h"
#include "core/bridge/service.h"
#include "core/bridge/thread_name.h"

namespace wisp {
namespace {

// Sent as the reply's error text for every call from a window opened as untrusted; HandleCall
// checks this before the page's own trust flag.
constexpr std::string_view kUntrustedRefusal =
    "wisp: this page was opened as untrusted (PageOptions.Untrusted) and may not call native methods";
constexpr std::string_view kNotTrustedRefusal =
    "wisp: this page is not allowed to call native methods (see PageOptions.TrustedOrigins)";
// An unbound method named "plugin:<name>.<method>" gets an error that names the plugin when the
// registry reports that plugin unused.
constexpr std::string_view kPluginPrefix = "plugin:";

// A decoded call. Absent members keep these defaults, and `a` points into the parsed message, so
// it is valid only while that value lives; in HandleCall it outlives the dispatch.
struct CallMessage {
  int64_t id = 0;
  std::string k;
  std::string m;
  const json::Value* a = nullptr;
  bool cancel = false;
};

// Each member is optional, but a present member of the wrong type fails the whole call. "a" must
// be an array or null, and a null is passed to the method as it stands; only a missing "a" becomes
// the empty array.
Status DecodeCall(const json::Value& v, CallMessage& out) {
  if (!v.is_object()) return internal::Mismatch(v, "call");
  if (const auto* id = json::Member(v, "id")) WISP_TRY(Decode(*id, out.id));
  if (const auto* k = json::Member(v, "k")) WISP_TRY(Decode(*k, out.k));
  if (const auto* m = json::Member(v, "m")) WISP_TRY(Decode(*m, out.m));
  if (const auto* c = json::Member(v, "cancel")) WISP_TRY(Decode(*c, out.cancel));
  if (const auto* a = json::Member(v, "a")) {
    if (!a->is_array() && !a->is_null()) return internal::Mismatch(*a, "[]RawJSON");
    out.a = a;
  }
  return {};
}

Result<std::string> Dispatch(ServiceRegistry& registry, const CallMessage& call, CallScope scope) {
  const Method* method = registry.Lookup(call.m);
  if (!method) {
    std::string_view name = call.m;
    if (name.substr(0, kPluginPrefix.size()) == kPluginPrefix) {
      std::string_view plugin = name.substr(kPluginPrefix.size());
      // With no dot, find returns npos and the whole rest is the plugin name: "plugin:sql.Query"
      // gives "sql", and "plugin:sql" also gives "sql".
      plugin = plugin.substr(0, plugin.find('.'));
      if (!registry.PluginUsed(plugin))
        return Errorf("the {} plugin is not used: call wisp.Use with it before App.Run", plugin);
    }
    return Errorf("method {} is not bound", call.m);
  }
  // Immortal: a detached worker may still dispatch a call while the process exits.
  static const auto* kNoArgs = new json::Value(json::Value::array());
  return method->Call(scope, call.a ? *call.a : *kNoArgs);
}

}  // namespace

// Capturing shared_from_this requires the bridge to be owned by a shared_ptr, which Create
// provides.
void Bridge::SpawnCall(ContextPtr page_ctx, std::string message, bool trusted) {
  // The bridge stays alive while the call runs; the window may not.
  RunOnWorker([self = shared_from_this(), page_ctx = std::move(page_ctx), message = std::move(message), trusted] {
    SetThreadName("wisp:call");
    self->HandleCall(page_ctx, message, trusted);
  });
}

void Bridge::HandleCall(const ContextPtr& page_ctx, std::string_view message, bool trusted) {
  CallMessage call;
  auto parsed = json::Parse(message);
  Status decoded = parsed.ok() ? DecodeCall(*parsed, call) : Status(parsed.Err());
  if (!decoded.ok()) {
    LogDiagnostic(Format("wisp: malformed call from window {}: {}", options_.window_id, decoded.Err()));
    return;
  }

  // A call without a page context runs under the background context, is never registered for
  // cancellation, and has its reply tagged with generation 0, which means the current generation
  // when it is queued.
  ContextPtr ctx = page_ctx ? page_ctx : Context::Background();
  CancelFunc cancel;
  // Only a cancellable call from a page gets a derived context, registered under its id and token
  // so that a "cancel" from the page can reach it.
  if (call.cancel && page_ctx) {
    auto derived = Context::WithCancel(page_ctx);
    ctx = derived.first;
    cancel = derived.second;
    AddCancel(call.id, call.k, cancel);
  }

  Result<std::string> outcome = std::string();
  if (options_.untrusted) outcome = Error(std::string(kUntrustedRefusal));
  else if (!trusted) outcome = Error(std::string(kNotTrustedRefusal));
  else {
    CallScope scope;
    scope.ctx = ctx;
    scope.token = call.k;
    scope.bridge = weak_from_this();
    scope.page_ctx = page_ctx;
    outcome = Dispatch(registry_, call, std::move(scope));
  }

  // Marking the entry finished before cancelling makes a late CancelCall find nothing to run; the
  // cancel itself releases the derived context.
  if (cancel) {
    RemoveCancel(call.id, call.k);
    cancel();
  }
  OutMessage reply = EncodeReply(call.id, call.k, std::move(outcome));
  reply.generation = GenerationOf(page_ctx);
  // The reply is never held for dom-ready, and its generation makes it drop if the calling page is
  // over.
  Enqueue(false, std::move(reply));
}

// If the page cancelled this id with the same token before the call registered, the cancel runs at
// once, outside the lock. Any entry already under this id is replaced.
void Bridge::AddCancel(int64_t id, const std::string& token, CancelFunc cancel) {
  bool early = false;
  {
    std::lock_guard lock(mu_);
    auto it = canceled_early_.find(id);
    if (it != canceled_early_.end() && it->second == token) {
      canceled_early_.erase(it);
      early = true;
    }
    cancels_[id] = CancelEntry{token, cancel};
  }
  if (early && cancel) cancel();
}

// The finished entry is kept, with an empty cancel, so that a late cancel does not count as early.
// ran_ holds at most kMaxCancels finished ids and drops the oldest first, erasing an entry only if
// it is still finished.
void Bridge::RemoveCancel(int64_t id, const std::string& token) {
  std::lock_guard lock(mu_);
  auto it = cancels_.find(id);
  if (it == cancels_.end() || it->second.token != token) return;
  canceled_early_.erase(id);
  it->second.cancel = nullptr;  // finished: a late cancel finds it and does nothing
  ran_.push_back(id);
  while (ran_.size() > kMaxCancels) {
    int64_t old = ran_.front();
    ran_.pop_front();
    auto o = cancels_.find(old);
    if (o != cancels_.end() && !o->second.cancel) cancels_.erase(o);
  }
}

// A token that does not match is ignored. An unknown id is remembered as an early cancel, up to
// kMaxCancels; further ones are dropped. The cancel runs outside the lock, and a finished entry is
// simply erased.
void Bridge::CancelCall(int64_t id, const std::string& token) {
  CancelFunc run;
  {
    std::lock_guard lock(mu_);
    auto it = cancels_.find(id);
    if (it != cancels_.end()) {
      if (it->second.token != token) return;
      run = std::move(it->second.cancel);
      cancels_.erase(it);
    } else {
      if (canceled_early_.size() >= kMaxCancels) return;
      canceled_early_[id] = token;
    }
  }
  if (run) run();
}

size_t Bridge::EarlyCancelCount() const {
  std::lock_guard lock(mu_);
  return canceled_early_.size();
}

}  // namespace wisp
