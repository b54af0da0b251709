#pragma once
// Services: native objects whose methods pages call by name ("Service.Method").
//
// A type lists its callable methods once, beside its definition:
//
//   class Installer { public: Result<Info> Init(); Result<int64_t> Apply(const ContextPtr&, std::string name); };
//   WISP_DOC(Installer, "Installs the patch.")     // optional, for page-side declarations
//   WISP_SERVICE(Installer, Init, (Apply, wisp::Doc{"Installs under the given name."}, "name"))
//   ...
//   wisp::Bind(&installer);            // "Installer.Init", "Installer.Apply"
//
// A method may be written in parentheses with its documentation (a wisp::Doc)
// and its page-visible parameter names, in order and without the context
// ("_" or a missing name: unnamed). Pages never see either; page-side
// declarations do.
//
// Parameters and results are checked when binding (a type with no JSON form,
// a Channel inside a value, more than a value and an error as results), and a
// binding error stops the program: it is a programming error. A first
// parameter of type ContextPtr receives the call's context (which window
// called, cancellation) and is not a page argument. A last parameter of type
// Variadic<T> takes every remaining argument. Results: nothing, a Status, a
// value, or a Result<T> (a value and an error).
//
// Page names equal C++ names; as with exported names, only methods whose name
// begins with an upper-case letter are callable (others listed are left out).
//
// Binding happens at start-up; lookups run in parallel from call threads.
// Include only where services are defined or bound: it brings in nlohmann.

#include <algorithm>
#include <functional>
#include <memory>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/client_writer.h"
#include "base/context.h"
#include "base/json.h"
#include "base/result.h"
#include "core/bridge/codec.h"
#include "core/bridge/type_desc.h"

// The page-side declaration writer (core/tsgen). Binding refers to it, which
// is what links the generator into a program: one that binds nothing has
// none, and its WISP_GENERATE run writes nothing.
namespace wisp::tsgen {
Status WriteTypeScript(const std::string& path);
}  // namespace wisp::tsgen

namespace wisp {

class Bridge;
class ChannelEnd;

// A method's documentation in WISP_SERVICE: (Method, wisp::Doc{"..."}, "param").
struct Doc {
  std::string_view text;
};

// What a call of a method knows besides its arguments.
struct CallScope {
  ContextPtr ctx;     // the call's context (cancelled when the call ends or the page is left)
  std::string token;  // the page instance that called
  // The window the call came from and its page context when the call
  // arrived: channel ends register there. Empty outside a window.
  std::weak_ptr<Bridge> bridge = {};
  ContextPtr page_ctx = nullptr;
  // Set by Method::Call for methods that stream: cancels `ctx`, and collects
  // the channel ends made for the call so that its return closes them.
  CancelFunc cancel = nullptr;
  std::vector<std::shared_ptr<ChannelEnd>>* channels = nullptr;
};

struct Method {
  std::string service;
  std::string name;
  bool ctx = false;
  std::vector<DescFn> params;
  bool variadic = false;
  std::vector<bool> chans;
  bool streams = false;
  DescFn result = nullptr;
  bool hasErr = false;
  std::string source_file;  // where the service was described, for declarations
  int source_line = 0;
  // For page-side declarations: the page-visible parameters' names, parallel
  // to `params` as far as they were given ("" or "_": unnamed), and the
  // method's documentation.
  std::vector<std::string> param_names;
  std::string doc;

  // Decodes the arguments (a JSON array, or null for none), runs the method on
  // this thread and gives the JSON text of its value ("null" when it has none)
  // or its error. An exception thrown by the method becomes "panic: <what>" and
  // is written to the diagnostic log with the method's name. A method that
  // streams runs with a context of its own, derived from the call's: when it
  // returns or fails, every channel end made for the call is closed (the page
  // gets their end messages before the reply) and that context is cancelled.
  Result<std::string> Call(const CallScope& scope, const json::Value& args) const;

  std::function<Result<std::string>(const CallScope&, const json::Value&)> invoke;

 private:
  Result<std::string> CallGuarded(const CallScope& scope, const json::Value& args) const;
};

struct Service {
  std::string name;
  std::string type_name;
  std::vector<Method> methods;  // sorted by name
  bool internal = false;
  std::string doc;  // the bound type's documentation (WISP_DOC)
};

// A bound object's description before binding: its type's name (empty for an
// unnamed type) and one builder per listed method.
struct ServiceDef {
  bool nil = false;
  std::string type_name;
  std::string source_file;
  int source_line = 0;
  std::string doc;
  struct Entry {
    std::string name;
    std::function<Result<Method>(const std::string& service)> build;
  };
  std::vector<Entry> entries;
};

class ServiceRegistry {
 public:
  // Binds `def` under `name` (empty: the type's name). The texts of its errors
  // are those the program stops with.
  Status Bind(const std::string& name, ServiceDef def, bool internal);
  const Method* Lookup(std::string_view full_name) const;
  std::vector<std::shared_ptr<const Service>> List() const;

  // Plugins register their services under "plugin:<name>"; a call to one that
  // was never put to use says so instead of "not bound".
  void UsePlugin(const std::string& name);
  bool PluginUsed(std::string_view name) const;

 private:
  // Looked up by the string_view of the call message: no key is built per call.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  using NameEq = std::equal_to<>;

  mutable std::shared_mutex mu_;
  std::vector<std::shared_ptr<const Service>> services_;
  std::unordered_map<std::string, const Method*, NameHash, NameEq> methods_;
  std::unordered_set<std::string, NameHash, NameEq> plugins_;
};

// The process-wide registry that pages call into.
ServiceRegistry& Services();

// Writes one diagnostic line ("wisp: ...") to standard error, or to the sink
// set by SetDiagnosticSink (the crash log, or a test).
void LogDiagnostic(const std::string& line);
using DiagnosticSink = void (*)(const std::string& line);
DiagnosticSink SetDiagnosticSink(DiagnosticSink sink);

namespace internal {

template <class T>
concept ChannelParam = requires { T::kIsChannel; typename T::ValueType; };

template <class T>
struct IsVariadic : std::false_type {};
template <class T>
struct IsVariadic<Variadic<T>> : std::true_type {
  using Elem = T;
};

template <class T>
struct ChannelDesc {
  static const TypeDesc& Get() {
    static const TypeDesc d{TypeKind::kChannel, "Channel[" + Codec<typename T::ValueType>::Describe().name + "]", 0, 0,
                            DescOf<typename T::ValueType>()};
    return d;
  }
};
template <class T>
struct VariadicDesc {
  static const TypeDesc& Get() { return Codec<std::vector<typename IsVariadic<T>::Elem>>::Describe(); }
};

template <class T>
struct IsResult : std::false_type {};
template <class T>
struct IsResult<Result<T>> : std::true_type {
  using Value = T;
};
template <class T>
struct ResultValue {
  using Type = T;
};
template <class T>
struct ResultValue<Result<T>> {
  using Type = T;
};
template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {
  static constexpr size_t kSize = sizeof...(T);
};

template <class T>
constexpr bool kIsErrorType = std::is_same_v<T, Status> || std::is_same_v<T, Error>;

Error DecodeArgError(size_t j, const Error& err);
Error NotAChannel(size_t j);
Error CannotEncodeResult(const Error& err);

template <class P>
Status DecodeParam(const CallScope& scope, const json::Value& args, size_t j, P& out) {
  const size_t count = args.is_array() ? args.size() : 0;
  if constexpr (ChannelParam<P>) {
    int64_t number = 0;
    if (j >= count || !Codec<int64_t>::Decode(args[j], number).ok() || number < 1) return NotAChannel(j);
    return P::Open(scope, number, out);
  } else if constexpr (IsVariadic<P>::value) {
    using E = typename IsVariadic<P>::Elem;
    for (size_t k = j; k < count; ++k) {
      E value{};
      Status s = Codec<E>::Decode(args[k], value);
      if (!s.ok()) return DecodeArgError(k, s.Err());
      out.values.push_back(std::move(value));
    }
    return {};
  } else {
    if (j >= count) return {};  // missing: the zero value
    Status s = Codec<P>::Decode(args[j], out);
    if (!s.ok()) return DecodeArgError(j, s.Err());
    return {};
  }
}

template <class R>
Result<std::string> EncodeResult(R&& value) {
  auto text = EncodeText(value);
  if (!text.ok()) return CannotEncodeResult(text.Err());
  return std::move(text).TakeValue();
}

template <class R, class... P>
struct Binder {
  using Args = std::tuple<std::remove_cvref_t<P>...>;
  static constexpr size_t kAll = sizeof...(P);

  static constexpr bool HasCtx() {
    if constexpr (kAll == 0) return false;
    else return std::is_same_v<std::tuple_element_t<0, Args>, ContextPtr>;
  }
  static constexpr size_t kFirst = HasCtx() ? 1 : 0;

  template <size_t I>
  static Status CheckParam(Method& m, const std::string& full) {
    using T = std::tuple_element_t<I, Args>;
    DescFn desc;
    if constexpr (ChannelParam<T>) desc = &ChannelDesc<T>::Get;
    else if constexpr (IsVariadic<T>::value) desc = &VariadicDesc<T>::Get;
    else desc = &Desc<T>::Get;
    Status s;
    if constexpr (ChannelParam<T>) s = CheckType(Codec<typename T::ValueType>::Describe());
    else s = CheckType(desc());
    if (!s.ok()) return Errorf("wisp: {}: parameter {}: {}", full, I + 1, s.Err());
    if constexpr (IsVariadic<T>::value) {
      static_assert(I + 1 == kAll, "Variadic<T> must be the last parameter");
      m.variadic = true;
    }
    m.params.push_back(desc);
    m.chans.push_back(ChannelParam<T>);
    if (ChannelParam<T>) m.streams = true;
    return {};
  }

  template <size_t... I>
  static Status CheckParams(Method& m, const std::string& full, std::index_sequence<I...>) {
    Status status;
    ((status.ok() ? (void)(status = CheckParam<I + kFirst>(m, full)) : void()), ...);
    return status;
  }

  static Status CheckResult(Method& m, const std::string& full) {
    if constexpr (std::is_void_v<R>) {
      return {};
    } else if constexpr (kIsErrorType<R>) {
      m.hasErr = true;
      return {};
    } else if constexpr (IsTuple<R>::value) {
      if constexpr (IsTuple<R>::kSize > 2) {
        return Errorf("wisp: {}: methods may return at most a value and an error", full);
      } else if constexpr (IsTuple<R>::kSize == 2) {
        if constexpr (!kIsErrorType<std::tuple_element_t<1, R>>)
          return Errorf("wisp: {}: the second result must be an error", full);
        else return Errorf("wisp: {}: return a value and an error as Result<T>", full);
      } else {
        return Errorf("wisp: {}: return a single value without a tuple", full);
      }
    } else {
      using V = typename ResultValue<R>::Type;
      if constexpr (IsResult<R>::value) m.hasErr = true;
      m.result = &Desc<V>::Get;
      Status s = CheckType(Codec<V>::Describe());
      if (!s.ok()) return Errorf("wisp: {}: result: {}", full, s.Err());
      return {};
    }
  }

  template <size_t I>
  static Status DecodeAt(const CallScope& scope, const json::Value& args, Args& values) {
    if constexpr (HasCtx() && I == 0) return {};
    else return DecodeParam(scope, args, I - kFirst, std::get<I>(values));
  }

  template <class F, size_t... I>
  static Result<std::string> Invoke(F& fn, const CallScope& scope, const json::Value& args, std::index_sequence<I...>) {
    Args values{};
    Status status;
    ((status.ok() ? (void)(status = DecodeAt<I>(scope, args, values)) : void()), ...);
    if (!status.ok()) return std::move(status).TakeError();
    if constexpr (HasCtx()) std::get<0>(values) = scope.ctx;
    if constexpr (std::is_void_v<R>) {
      std::apply(fn, std::move(values));
      return std::string("null");
    } else if constexpr (kIsErrorType<R>) {
      R r = std::apply(fn, std::move(values));
      if constexpr (std::is_same_v<R, Error>) return r;
      else {
        if (!r.ok()) return std::move(r).TakeError();
        return std::string("null");
      }
    } else if constexpr (IsTuple<R>::value) {
      return Error("wisp: unreachable");  // refused when binding
    } else if constexpr (IsResult<R>::value) {
      R r = std::apply(fn, std::move(values));
      if (!r.ok()) return std::move(r).TakeError();  // the value is ignored
      return EncodeResult(r.Value());
    } else {
      return EncodeResult(std::apply(fn, std::move(values)));
    }
  }

  template <class F>
  static Result<Method> Build(const std::string& service, const std::string& name, F fn) {
    Method m;
    m.service = service;
    m.name = name;
    m.ctx = HasCtx();
    const std::string full = service + "." + name;
    WISP_TRY(CheckParams(m, full, std::make_index_sequence<kAll - kFirst>()));
    WISP_TRY(CheckResult(m, full));
    m.invoke = [fn = std::move(fn)](const CallScope& scope, const json::Value& args) mutable -> Result<std::string> {
      return Invoke(fn, scope, args, std::make_index_sequence<kAll>());
    };
    return m;
  }
};

template <class F>
struct FnTraits : FnTraits<decltype(&F::operator())> {};
template <class C, class R, class... P>
struct FnTraits<R (C::*)(P...)> { using B = Binder<R, P...>; using Class = C; };
template <class C, class R, class... P>
struct FnTraits<R (C::*)(P...) const> { using B = Binder<R, P...>; using Class = C; };
template <class C, class R, class... P>
struct FnTraits<R (C::*)(P...) noexcept> { using B = Binder<R, P...>; using Class = C; };
template <class C, class R, class... P>
struct FnTraits<R (C::*)(P...) const noexcept> { using B = Binder<R, P...>; using Class = C; };
template <class R, class... P>
struct FnTraits<R (*)(P...)> { using B = Binder<R, P...>; };

bool IsExported(std::string_view name);
inline void AddAbout(const Doc& d, std::string& doc, std::vector<std::string>&) { doc = std::string(d.text); }
inline void AddAbout(std::string_view param, std::string&, std::vector<std::string>& params) {
  params.emplace_back(param);
}
// Binds into the process-wide registry or stops the program with the reason.
void MustBind(const std::string& name, ServiceDef def);

}  // namespace internal

// Collects a type's callable methods; filled by WISP_SERVICE, or by hand.
template <class T>
class ServiceBuilder {
 public:
  explicit ServiceBuilder(T* object) : object_(object) { def_.nil = object == nullptr; }

  ServiceBuilder& TypeName(std::string_view name) {
    def_.type_name = std::string(name);
    return *this;
  }
  ServiceBuilder& Source(const char* file, int line) {
    def_.source_file = file;
    def_.source_line = line;
    return *this;
  }
  ServiceBuilder& TypeDoc(std::string doc) {
    def_.doc = std::move(doc);
    return *this;
  }
  // `about` holds at most one Doc and then the parameter names.
  template <class M, class... About>
  ServiceBuilder& Method(std::string_view name, M member, const About&... about) {
    using B = typename internal::FnTraits<M>::B;
    if (!internal::IsExported(name)) return *this;
    T* object = object_;
    std::string doc;
    std::vector<std::string> params;
    (internal::AddAbout(about, doc, params), ...);
    def_.entries.push_back({std::string(name), [object, member, name = std::string(name), doc, params](const std::string& service) {
                              auto fn = [object, member](auto&&... args) {
                                return (object->*member)(std::forward<decltype(args)>(args)...);
                              };
                              Result<wisp::Method> m = B::Build(service, name, std::move(fn));
                              if (m.ok()) {
                                m->doc = doc;
                                m->param_names = params;
                              }
                              return m;
                            }});
    return *this;
  }
  ServiceDef Take() { return std::move(def_); }

 private:
  T* object_;
  ServiceDef def_;
};

// Plain functions as one internal service (the framework's own).
class FuncsBuilder {
 public:
  template <class F>
  FuncsBuilder& Func(std::string name, F fn) {
    using B = typename internal::FnTraits<std::decay_t<F>>::B;
    def_.entries.push_back({name, [fn, name](const std::string& service) { return B::Build(service, name, fn); }});
    return *this;
  }
  ServiceDef Take() {
    def_.type_name = "func";
    return std::move(def_);
  }

 private:
  ServiceDef def_;
};

template <class T>
ServiceDef DescribeService(T* object) {
  ServiceBuilder<T> builder(object);
  WispDescribeService(builder);
  return builder.Take();
}

namespace internal {
template <class T>
ServiceDef DefOf(T* object) {
  return DescribeService(object);
}
template <class T>
ServiceDef DefOf(const std::shared_ptr<T>& object) {
  // The registry keeps services for the life of the process.
  static std::vector<std::shared_ptr<T>>* keep = new std::vector<std::shared_ptr<T>>();
  if (object) keep->push_back(object);
  return DescribeService(object.get());
}
inline ServiceDef DefOf(std::nullptr_t) {
  ServiceDef def;
  def.nil = true;
  return def;
}
}  // namespace internal

// Binds each object (a pointer, or a shared_ptr kept for the process's life)
// under its type's name. Stops the program on a binding error.
template <class... T>
void Bind(T&&... objects) {
  SetClientWriter(&tsgen::WriteTypeScript);
  (internal::MustBind("", internal::DefOf(objects)), ...);
}
template <class T>
void BindAs(const std::string& name, T&& object) {
  SetClientWriter(&tsgen::WriteTypeScript);
  internal::MustBind(name, internal::DefOf(object));
}

}  // namespace wisp

#define WISP_SERVICE_METHOD_0_(Type, m) builder.Method(#m, &Type::m)
#define WISP_SERVICE_METHOD_1_(Type, m) WISP_CALL_(WISP_SERVICE_ABOUT_, Type, WISP_STRIP_ m)
#define WISP_SERVICE_ABOUT_(Type, m, ...) builder.Method(#m, &Type::m, __VA_ARGS__)
#define WISP_SERVICE_METHOD_(Type, m) WISP_CAT_(WISP_SERVICE_METHOD_, WISP_CAT_(WISP_IS_PAREN_(m), _))(Type, m)

// Lists the methods of `Type` that pages may call; use in Type's namespace.
// Each is a method name, or (name, wisp::Doc{"..."}, "param", ...) with the
// documentation and parameter names that page-side declarations show.
#define WISP_SERVICE(Type, ...)                                                                  \
  [[maybe_unused]] inline void WispDescribeService(::wisp::ServiceBuilder<Type>& builder) {       \
    builder.TypeName(::wisp::internal::LastSegment(#Type)).Source(__FILE__, __LINE__);            \
    builder.TypeDoc(::wisp::internal::TypeDocOf<Type>());                                         \
    __VA_OPT__((void)(WISP_FOR_EACH_(WISP_SERVICE_METHOD_, Type, __VA_ARGS__));)                  \
  }
