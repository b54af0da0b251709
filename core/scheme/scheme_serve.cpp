/*
 * Keeps the process-wide, lock-guarded table of scheme handlers and serves each app-scheme request
 * with the handler its URL names. Serve picks the handler on the calling thread and passes the
 * request to a worker task that runs ServeScheme. ServeScheme validates the method and URL, builds
 * an HttpRequest with a cancellable context that carries the caller's window and page, and applies
 * the CORS rules. It then runs the handler against a SchemeWriter. A handler exception becomes
 * either a 500 or a failed response, depending on whether the header has already gone out, and the
 * context is cancelled afterwards in every case.
 */
#include "core/scheme/scheme_serve.h"

#include <cstdio>
#include <exception>

#include "base/ascii.h"
#include "base/worker_pool.h"
#include "core/bridge/bridge.h"
#include "core/bridge/thread_name.h"
#include "core/scheme/frontend.h"
#include "schemehost/url_mapping.h"

namespace wisp {
namespace {

// A method must be a non-empty HTTP token made of letters, digits and the listed symbols, so "GE
// T" is refused.
bool ValidMethod(std::string_view m) {
  if (m.empty()) return false;
  for (char c : m) {
    bool tchar = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                 std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
    if (!tchar) return false;
  }
  return true;
}

// Accepts an optional sign and at most 18 digits, which keeps out * 10 + digit below the int64
// limit (999999999999999999 < 9223372036854775807). A bare sign, an empty string or any other byte
// fails. On failure out may hold a partial value, which the caller replaces.
bool ParseInt64(std::string_view s, int64_t& out) {
  bool neg = false;
  if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
    neg = s[0] == '-';
    s.remove_prefix(1);
  }
  if (s.empty() || s.size() > 18) return false;
  out = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    out = out * 10 + (c - '0');
  }
  if (neg) out = -out;
  return true;
}

// Rethrowing is the way to reach the message of an exception held in an exception_ptr; an
// exception that does not derive from std::exception is described generically.
std::string Describe(std::exception_ptr p) {
  try {
    std::rethrow_exception(p);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

ProtocolModule& ProtocolModule::Get() {
  static ProtocolModule* module = new ProtocolModule();  // leaked: serving tasks may outlive main
  return *module;
}

void ProtocolModule::Handle(std::string_view scheme, HttpHandler handler) {
  std::unique_lock lock(mu_);
  // The scheme goes through AsciiLower here and in every lookup, so Handle, Remove, IsHandled and
  // HandlerFor all agree on the key.
  table_[AsciiLower(scheme)] = std::move(handler);
}

void ProtocolModule::Remove(std::string_view scheme) {
  std::unique_lock lock(mu_);
  table_.erase(AsciiLower(scheme));
}

bool ProtocolModule::IsHandled(std::string_view scheme) const {
  // The key is built before the shared lock is taken, so the locked section covers only the
  // lookup.
  std::string key = AsciiLower(scheme);
  std::shared_lock lock(mu_);
  return table_.count(key) > 0;
}

std::vector<std::string> ProtocolModule::Schemes() const {
  std::shared_lock lock(mu_);
  std::vector<std::string> out;
  for (const auto& [name, handler] : table_) out.push_back(name);
  if (!table_.count(std::string(kAppScheme))) out.emplace_back(kAppScheme);
  return out;
}

HttpHandler ProtocolModule::HandlerFor(std::string_view url) const {
  // The scheme is everything before the first ':'; a URL with no ':' is taken whole as the scheme.
  std::string scheme = AsciiLower(url.substr(0, url.find(':')));
  {
    std::shared_lock lock(mu_);
    auto it = table_.find(scheme);
    // The handler is returned by value, so the caller keeps a working copy after the lock is
    // released, even if the entry is removed meanwhile.
    if (it != table_.end()) return it->second;
  }
  // The app scheme falls back to the built-in front end only when no entry is registered for it.
  if (scheme == kAppScheme) return FrontendHandler();
  return nullptr;
}

void ProtocolModule::Serve(SchemeCaller caller, platform::SchemeRequest request, UIQueue& ui) {
  // The handler is chosen before the task starts, so a later Handle or Remove does not change a
  // request that is already under way. The queue is carried into the task as a pointer.
  HttpHandler handler = HandlerFor(request.URL);
  RunOnWorker([caller = std::move(caller), handler = std::move(handler), request = std::move(request),
               ui = &ui] {
    SetThreadName("wisp:scheme");
    ServeScheme(caller, handler, request, *ui);
  });
}

bool IsAppScheme(std::string_view scheme) { return scheme == kAppScheme || ProtocolModule::Get().IsHandled(scheme); }

bool AllowCORS(const SchemeCaller& caller, wisp::Header& h, const HttpRequest& r) {
  std::string origin = HeaderGet(r.header, "Origin");
  // A missing Origin, or the opaque "null" origin, gets no CORS headers at all.
  if (origin.empty() || origin == "null") return false;
  std::string mapped = AppOrigin(origin, [](std::string_view s) { return IsAppScheme(s); });
  if (!caller.is_trusted || !caller.is_trusted(mapped)) return false;
  HeaderSet(h, "Access-Control-Allow-Origin", origin);
  HeaderSet(h, "Access-Control-Expose-Headers", "*");
  // Vary is appended rather than set, so any value already there survives.
  HeaderAdd(h, "Vary", "Origin");
  std::string method = HeaderGet(r.header, "Access-Control-Request-Method");
  // Only an OPTIONS request that names Access-Control-Request-Method is a preflight. It is
  // answered here with a 600-second cache time, and the handler never sees it. Every other request
  // returns false with the headers already added.
  if (r.method == "OPTIONS" && !method.empty()) {
    HeaderSet(h, "Access-Control-Allow-Methods", method);
    std::string headers = HeaderGet(r.header, "Access-Control-Request-Headers");
    if (!headers.empty()) HeaderSet(h, "Access-Control-Allow-Headers", headers);
    HeaderSet(h, "Access-Control-Max-Age", "600");
    return true;
  }
  return false;
}

void ServeScheme(const SchemeCaller& caller, const HttpHandler& handler, const platform::SchemeRequest& request,
                 UIQueue& ui) {
  SchemeWriter w(request, ui);
  CancelFunc cancel;
  // Wrapping the work in run sends every early answer (404, 400, 204) and every handler exception
  // to the same ending below.
  auto run = [&] {
    if (!handler) {
      w.WriteHeader(404);
      return;
    }
    const bool has_body = request.Body != nullptr;
    std::shared_ptr<platform::BodyReader> body =
        has_body ? request.Body : std::make_shared<platform::BufferBody>(std::string());

    // The request gets its own cancellable context, based on the engine's context when there is
    // one. cancel is kept outside run so that it still fires after an exception.
    auto [base, cancel_base] = Context::WithCancel(request.Context ? request.Context : Context::Background());
    cancel = cancel_base;
    ContextPtr ctx = Context::WithValue(base, CallerKey(), caller.window);
    ctx = Context::WithValue(ctx, PageKey(), caller.page);

    auto url = ParseURL(request.URL);
    if (!ValidMethod(request.Method) || !url.ok()) {
      w.WriteHeader(400);
      return;
    }
    HttpRequest r;
    r.method = request.Method;
    r.url = *url;
    r.request_uri = url->EscapedPath().empty() ? "/" : url->EscapedPath();
    // The query is appended when present, or as a bare "?" when the URL forced an empty query;
    // "/api/x?y=1" stays whole.
    if (!url->raw_query.empty() || url->force_query) r.request_uri += "?" + url->raw_query;
    r.header = request.Header;
    r.remote_addr = "wisp:" + std::to_string(caller.id);
    r.context = ctx;
    // A buffered body states its own length, and an empty one is swapped for a fresh empty buffer.
    // Other bodies take Content-Length when it parses, 0 when it does not, and -1 (read to the
    // end) when the header is missing.
    if (auto* buffer = dynamic_cast<platform::BufferBody*>(body.get())) {
      r.content_length = static_cast<int64_t>(buffer->Len());
      if (r.content_length == 0) body = std::make_shared<platform::BufferBody>(std::string());
    } else if (request.Header.count("Content-Length")) {
      if (!ParseInt64(HeaderGet(request.Header, "Content-Length"), r.content_length)) r.content_length = 0;
    } else {
      r.content_length = has_body ? -1 : 0;
    }
    r.body = body;
    // CORS headers go onto the writer's header before the handler runs, so an ordinary answer
    // carries them too.
    if (AllowCORS(caller, w.Header(), r)) {
      w.WriteHeader(204);
      return;
    }
    handler(w, r);
  };

  std::optional<std::string> panic;
  try {
    run();
  } catch (...) {
    panic = Describe(std::current_exception());
  }
  if (cancel) cancel();
  if (!panic) {
    w.FinishResponse();
    return;
  }
  std::fprintf(stderr, "wisp: panic serving %s: %s\n", request.URL.c_str(), panic->c_str());
  // Nothing has reached the responder yet, so the handler's decided status and headers are dropped
  // and a plain 500 goes out instead; a 201 with its headers, for example, is never sent.
  if (!w.SentHeader()) {
    w.ResetUnsent();
    w.WriteHeader(500);
    w.FinishResponse();
    return;
  }
  // Once the header is out the status cannot change, so the response is failed rather than
  // finished.
  w.FinishResponse(Errorf("wisp: panic serving {}: {}", request.URL, *panic));
}

}  // namespace wisp
