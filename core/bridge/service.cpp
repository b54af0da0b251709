#include "core/bridge/service.h"

#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>

#include "base/quote.h"
#include "base/scope_guard.h"
#include "core/bridge/channel.h"

namespace wisp {
namespace {

std::atomic<DiagnosticSink> g_sink{nullptr};

bool IsIdentifier(std::string_view name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$';
    bool digit = c >= '0' && c <= '9';
    if (!letter && !(i > 0 && digit)) return false;
  }
  return true;
}

std::string PanicValue() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (const std::string& s) {
    return s;
  } catch (const char* s) {
    return s ? s : "(null)";
  } catch (const Error& e) {
    return e.Text();
  } catch (...) {
    return "unknown exception";
  }
}

}  // namespace

void LogDiagnostic(const std::string& line) {
  if (DiagnosticSink sink = g_sink.load()) {
    sink(line);
    return;
  }
  std::string out = line;
  if (out.empty() || out.back() != '\n') out += '\n';
  std::fwrite(out.data(), 1, out.size(), stderr);
  std::fflush(stderr);
}

DiagnosticSink SetDiagnosticSink(DiagnosticSink sink) { return g_sink.exchange(sink); }

namespace internal {

Error DecodeArgError(size_t j, const Error& err) { return Errorf("invalid argument {}: {}", j + 1, err); }
Error NotAChannel(size_t j) { return Errorf("invalid argument {}: not a Channel", j + 1); }
Error CannotEncodeResult(const Error& err) { return Errorf("cannot encode result: {}", err); }
void MustBind(const std::string& name, ServiceDef def) {
  Status s = Services().Bind(name, std::move(def), false);
  if (!s.ok()) Fatal(s.Err().Text());
}
bool IsExported(std::string_view name) { return !name.empty() && name[0] >= 'A' && name[0] <= 'Z'; }

}  // namespace internal

Result<std::string> Method::Call(const CallScope& scope, const json::Value& args) const {
  if (!streams) return CallGuarded(scope, args);
  // A channel never outlives its call: the ends close before the reply is
  // made (their end messages reach the page first), then the context they
  // watch is cancelled. An early close by the page cancels that context while
  // the arguments are decoded, so the method starts with it cancelled.
  // Named members rather than a structured binding: clang 14 cannot capture
  // a binding in the guard's lambda.
  auto streaming_pair = Context::WithCancel(scope.ctx ? scope.ctx : Context::Background());
  ContextPtr stream_ctx = streaming_pair.first;
  auto cancel = streaming_pair.second;
  std::vector<std::shared_ptr<ChannelEnd>> ends;
  CallScope streaming = scope;
  streaming.ctx = stream_ctx;
  streaming.cancel = cancel;
  streaming.channels = &ends;
  ScopeGuard end_call([&] {
    for (const auto& end : ends) end->Close(CloseReason::kNative);
    cancel();
  });
  return CallGuarded(streaming, args);
}

Result<std::string> Method::CallGuarded(const CallScope& scope, const json::Value& args) const {
  // A throwing method must not take the process down with it: the page gets
  // the reason and the diagnostic log gets where it happened.
  try {
    return invoke(scope, args);
  } catch (...) {
    std::string value = PanicValue();
    // The stack is gone once the exception reached here; the thread is named.
    LogDiagnostic(Format("wisp: panic in {}.{}: {}\n(stack trace unavailable: the exception unwound the call thread)",
                         service, name, value));
    return Error("panic: " + value);
  }
}

Status ServiceRegistry::Bind(const std::string& given, ServiceDef def, bool internal) {
  if (def.nil) return Error("wisp: cannot bind nil");
  std::string name = given.empty() ? def.type_name : given;
  if (name.empty()) return Errorf("wisp: cannot bind {}: type has no name, use BindAs", "unnamed type");
  if (!internal && !IsIdentifier(name)) return Errorf("wisp: service name {} is not a valid identifier", GoQuote(name));

  // Methods in the order of their names, as a type's method set is listed.
  std::stable_sort(def.entries.begin(), def.entries.end(),
                   [](const ServiceDef::Entry& a, const ServiceDef::Entry& b) { return a.name < b.name; });
  auto service = std::make_shared<Service>();
  service->name = name;
  service->type_name = def.type_name;
  service->internal = internal;
  service->doc = def.doc;
  for (auto& entry : def.entries) {
    Method m = WISP_TRY(entry.build(name));
    m.source_file = def.source_file;
    m.source_line = def.source_line;
    service->methods.push_back(std::move(m));
  }
  if (service->methods.empty())
    return Errorf("wisp: {} has no exported methods to bind", def.type_name.empty() ? name : def.type_name);

  std::unique_lock lock(mu_);
  for (const auto& s : services_)
    if (s->name == name) return Errorf("wisp: a service named {} is already bound", name);
  services_.push_back(service);
  for (const auto& m : service->methods) methods_[name + "." + m.name] = &m;
  return {};
}

const Method* ServiceRegistry::Lookup(std::string_view full_name) const {
  std::shared_lock lock(mu_);
  auto it = methods_.find(full_name);
  return it == methods_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<const Service>> ServiceRegistry::List() const {
  std::shared_lock lock(mu_);
  return services_;
}

void ServiceRegistry::UsePlugin(const std::string& name) {
  std::unique_lock lock(mu_);
  plugins_.insert(name);
}

bool ServiceRegistry::PluginUsed(std::string_view name) const {
  std::shared_lock lock(mu_);
  return plugins_.find(name) != plugins_.end();
}

ServiceRegistry& Services() {
  static ServiceRegistry* registry = new ServiceRegistry();  // never destroyed: call threads may outlive main
  return *registry;
}

}  // namespace wisp
