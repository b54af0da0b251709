/*
 * Turns C++ values into json::Value trees and back, and describes each type as a TypeDesc. Each
 * Codec<T> specialisation supplies Describe, Decode and Encode, and the container, optional and
 * record codecs recurse into the Codec of their element or field types. A TypeDesc links to the
 * descriptions of its parts through DescFn pointers rather than copies. Each description is built
 * once, on first use, in a function-local static. On null input most decoders leave the target as
 * it was; optionals reset, and raw JSON keeps the text of null.
 */
#pragma once
// The bodies of codec.h's templates: the codecs of the scalar, text, byte, time,
// list, map and optional types, of self-encoding types, of records, and the
// helpers they share. Include codec.h, which includes this file at its end.

#include "core/bridge/codec.h"

namespace wisp {

namespace internal {

std::string KindOf(const json::Value& v);  // "string", "number 1.5", "object", ...
Error Mismatch(const json::Value& got, const std::string& type_name);
std::string Base64Encode(std::string_view bytes);
Result<std::string> Base64Decode(std::string_view text);
std::string FormatRFC3339(std::chrono::system_clock::time_point t);
Result<std::chrono::system_clock::time_point> ParseRFC3339(std::string_view text);
bool IsEmptyJSON(const json::Value& v, TypeKind kind);
// Rewrites a decoder's type mismatch to name the record field it happened in.
Error InField(Error err, std::string_view record, std::string_view json_name);

// Builds the name from signedness and bit width, so int32_t gives "int32" and uint8_t gives
// "uint8", whatever the C++ spelling of T.
template <class T>
std::string IntName() {
  std::string base = std::is_signed_v<T> ? "int" : "uint";
  return base + std::to_string(sizeof(T) * 8);
}

// Keeps what follows the last "::", so "a::b::Name" gives "Name"; a name without "::" comes back
// whole.
inline std::string_view LastSegment(std::string_view name) {
  size_t colon = name.rfind("::");
  return colon == std::string_view::npos ? name : name.substr(colon + 2);
}

// Wraps Codec<T>::Describe in a plain static function so its address can serve as a DescFn; the
// element's description is looked up through that pointer when called, not copied into the parent.
template <class T>
struct Desc {
  static const TypeDesc& Get() { return Codec<T>::Describe(); }
};

// Taking the address only instantiates Desc<T>; Codec<T>::Describe itself runs later, when the
// pointer is called.
template <class T>
DescFn DescOf() {
  return &Desc<T>::Get;
}

// Records: fields named through ADL by WISP_RECORD.
template <class R, class M>
struct FieldRef {
  std::string_view name;
  std::string_view json_name;
  bool omit_empty;
  M R::*member;
  bool skip = false;  // the tag is "-"
  bool omit_zero = false;
  bool quoted = false;
  bool embed = false;
  // Set only when the tag supplied the JSON name; otherwise json_name repeats the C++ name.
  bool tagged = false;
  std::string_view doc = {};
};

// The parts of a field's JSON tag: name (quotes removed) and options.
struct TagParts {
  std::string_view name;
  bool skip = false, omit_empty = false, omit_zero = false, quoted = false, embed = false;
};
TagParts ParseTag(std::string_view tag);

template <class R, class M>
FieldRef<R, M> MakeField(std::string_view name, M R::*member, std::string_view tag, std::string_view doc = {}) {
  TagParts t = ParseTag(tag);
  FieldRef<R, M> f{name, t.name.empty() ? name : t.name, t.omit_empty, member};
  f.skip = t.skip;
  f.omit_zero = t.omit_zero;
  f.quoted = t.quoted;
  f.embed = t.embed;
  f.tagged = !t.name.empty();
  f.doc = doc;
  return f;
}

// A type is a record when an unqualified call WispRecordFields(const T*) resolves, found by ADL in
// T's namespace; the argument is a null pointer, so the overload is picked by its type alone.
template <class T>
concept Record = requires { WispRecordFields(static_cast<const T*>(nullptr)); };

// A type's own name and its namespace path, from the compiler's spelling of
// it: {"Options", "wisp/installer"}; template arguments are kept qualified,
// in square brackets, with "." between namespaces ("Page[wisp.Item]").
struct QualifiedName {
  std::string name;
  std::string pkg;
};
QualifiedName SplitPrettyName(std::string_view pretty_function);
// Inside a template, __PRETTY_FUNCTION__ spells out T in the compiler's own text, which
// SplitPrettyName then parses.
template <class T>
constexpr std::string_view PrettyFunction() {
  return __PRETTY_FUNCTION__;
}
// Parsed once per T and kept in a function-local static, so the returned reference stays valid for
// the program's life.
template <class T>
const QualifiedName& QualifiedNameOf() {
  static const QualifiedName q = SplitPrettyName(PrettyFunction<T>());
  return q;
}

// What WISP_DOC and WISP_RUNTIME_TYPE said about T, if anything.
template <class T>
std::string TypeDocOf() {
  if constexpr (requires { WispTypeDoc(static_cast<const T*>(nullptr)); })
    return std::string(WispTypeDoc(static_cast<const T*>(nullptr)));
  else return {};
}
// The same detection for WispRuntimeName; a type without one gets the empty string.
template <class T>
std::string RuntimeNameOf() {
  if constexpr (requires { WispRuntimeName(static_cast<const T*>(nullptr)); })
    return std::string(WispRuntimeName(static_cast<const T*>(nullptr)));
  else return {};
}

// Enumerations: values listed through ADL by WISP_ENUM.
template <class E>
struct EnumEntry {
  E value;
  std::string_view text;
  // Whether the entry was listed with a JSON text; the enum codec needs all entries of one type to
  // agree with the first.
  bool has_text;
};
// is_integral_v is false for enum types, so the integral codec never takes an enum, and an enum
// without WispEnumValues does not match this concept.
template <class T>
concept Enumeration = std::is_enum_v<T> && requires { WispEnumValues(static_cast<const T*>(nullptr)); };

// Numbers that the "string" tag option quotes, also behind an optional.
template <class T>
constexpr bool kQuotable = std::is_arithmetic_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;
// Looks through std::optional, so an optional<int> field takes the "string" option too; bool and
// char are left out even though they are arithmetic.
template <class T>
constexpr bool kQuotable<std::optional<T>> = kQuotable<T>;
// "12" for 12, null stays null.
void QuoteNumber(json::Value& v);
// The number inside a quoted number's text; null stays null.
Status UnquoteNumber(const json::Value& v, json::Value& out, const std::string& type_name);

// Matches only when both methods exist with exactly these return types; a type with just one of
// them is not self-encoding.
template <class T>
concept SelfJSON = requires(const T& t, T& m, const json::Value& v) {
  { t.ToJSON() } -> std::same_as<Result<json::Value>>;
  { m.FromJSON(v) } -> std::same_as<Status>;
};

// A type with both text and JSON methods uses its JSON ones, since the text codec excludes
// SelfJSON types.
template <class T>
concept SelfText = requires(const T& t, T& m, std::string_view s) {
  { t.MarshalText() } -> std::same_as<std::string>;
  { m.UnmarshalText(s) } -> std::same_as<Status>;
};

// Map keys as JSON member names.
template <class K>
std::string KeyText(const K& k) {
  // Picks the spelling at compile time: strings as they are, bool as "true" or "false", integers
  // in decimal, floats through json::FormatNumber, text types through MarshalText; any other K
  // gives the empty string.
  if constexpr (std::is_same_v<K, std::string>) return k;
  else if constexpr (std::is_same_v<K, bool>) return k ? "true" : "false";
  else if constexpr (std::is_integral_v<K>) return std::to_string(k);
  else if constexpr (std::is_floating_point_v<K>) return json::FormatNumber(static_cast<double>(k));
  else if constexpr (SelfText<K>) return k.MarshalText();
  else if constexpr (Enumeration<K>) {
    // An enum key is its encoded JSON: a text value is used without quotes, a number as written,
    // so 7 gives "7"; if encoding fails the key is empty.
    json::Value v;
    if (!Codec<K>::Encode(k, v).ok()) return std::string();
    return v.is_string() ? v.get<std::string>() : json::Write(v).ValueOr(std::string());
  } else return std::string();
}

// Whether `d` is a whole number inside T's range. Checked before any
// conversion: converting a double outside the target's range is undefined.
// The bounds are powers of two, so exact as doubles.
template <class T>
bool FitsInteger(double d) {
  // digits leaves out the sign bit, so for int8_t it is 7, low is -128 and high 128: 127.0 passes
  // while 128.0 and 1.5 fail. For int64_t high is 2^63, so the strict < keeps 2^63 out.
  const double low = std::is_signed_v<T> ? -std::ldexp(1.0, std::numeric_limits<T>::digits) : 0.0;
  const double high = std::ldexp(1.0, std::numeric_limits<T>::digits);  // max + 1
  return std::isfinite(d) && std::trunc(d) == d && d >= low && d < high;
}
// Whether `d` has a finite value as a T (1e300 has none as a float).
template <class T>
bool FitsFloat(double d) {
  // For double the bound is the largest double, so any finite value passes; for float, 3.5e38
  // fails.
  return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max());
}

Result<int64_t> ParseIntKey(std::string_view s);
Result<uint64_t> ParseUintKey(std::string_view s);
Result<double> ParseFloatKey(std::string_view s);

template <class K>
Status KeyFrom(const std::string& text, K& out, const std::string& type_name) {
  if constexpr (std::is_same_v<K, std::string>) {
    out = text;
    return {};
  } else if constexpr (std::is_same_v<K, bool>) {
    return Errorf("json: cannot unmarshal object key {} into value of type {}", json::Quote(text), type_name);
  } else if constexpr (std::is_integral_v<K> && std::is_signed_v<K>) {
    auto v = ParseIntKey(text);
    if (!v.ok() || *v < std::numeric_limits<K>::min() || *v > std::numeric_limits<K>::max())
      return Errorf("json: cannot unmarshal number {} into value of type {}", text, type_name);
    out = static_cast<K>(*v);
    return {};
  } else if constexpr (std::is_integral_v<K>) {
    auto v = ParseUintKey(text);
    if (!v.ok() || *v > std::numeric_limits<K>::max())
      return Errorf("json: cannot unmarshal number {} into value of type {}", text, type_name);
    out = static_cast<K>(*v);
    return {};
  } else if constexpr (std::is_floating_point_v<K>) {
    auto v = ParseFloatKey(text);
    if (!v.ok() || !FitsFloat<K>(*v)) return Errorf("json: cannot unmarshal number {} into value of type {}", text, type_name);
    out = static_cast<K>(*v);
    return {};
  } else if constexpr (SelfText<K>) {
    return out.UnmarshalText(text);
  } else if constexpr (Enumeration<K>) {
    // Text enums decode the key as a JSON string; numeric ones go through ParseIntKey and then the
    // enum's own decoder, which checks that the number is one of its entries.
    if (Codec<K>::Describe().kind == TypeKind::kString) return Codec<K>::Decode(json::Value(text), out);
    auto number = ParseIntKey(text);
    if (!number.ok()) return Errorf("json: cannot unmarshal number {} into value of type {}", text, type_name);
    return Codec<K>::Decode(json::Value(*number), out);
  } else {
    return Errorf("json: cannot unmarshal object key into value of type {}", type_name);
  }
}

// The static is per T, so only the first call's argument is kept; later calls get that description
// back and their argument is discarded.
template <class T>
const TypeDesc& MakeDesc(TypeDesc d) {
  static const TypeDesc desc = std::move(d);
  return desc;
}

}  // namespace internal

// Decodes `v` into `out` (which holds its zero value or a default).
template <class T>
Status Decode(const json::Value& v, T& out) {
  return Codec<T>::Decode(v, out);
}
template <class T>
Status Encode(const T& value, json::Value& out) {
  return Codec<T>::Encode(value, out);
}
template <class T>
const TypeDesc& DescribeType() {
  return Codec<T>::Describe();
}
// The JSON text of `value` as it is written into page script.
template <class T>
Result<std::string> EncodeText(const T& value) {
  json::Value v;
  WISP_TRY(Encode(value, v));
  return json::WriteForScript(v);
}

// ---- Scalars ----

template <>
struct Codec<bool> {
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kBool, "bool"};
    return d;
  }
  static Status Decode(const json::Value& v, bool& out) {
    if (v.is_null()) return {};
    // No coercion: 0, 1 and "true" are all mismatches.
    if (!v.is_boolean()) return internal::Mismatch(v, "bool");
    out = v.get<bool>();
    return {};
  }
  static Status Encode(bool value, json::Value& out) {
    out = value;
    return {};
  }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>>> {
  static const TypeDesc& Describe() {
    // The third member is the bit width, 8 times the byte size, e.g. 16 for int16_t.
    static const TypeDesc d{std::is_signed_v<T> ? TypeKind::kInt : TypeKind::kUint, internal::IntName<T>(),
                            static_cast<int>(sizeof(T) * 8)};
    return d;
  }
  static Status Decode(const json::Value& v, T& out) {
    if (v.is_null()) return {};
    const std::string name = internal::IntName<T>();
    // Unsigned JSON numbers are checked only against the maximum, so 300 into uint8_t is a
    // mismatch.
    if (v.is_number_unsigned()) {
      uint64_t u = v.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<T>::max())) return internal::Mismatch(v, name);
      out = static_cast<T>(u);
      return {};
    }
    // A negative value for an unsigned T fails before the cast, so -1 into uint16_t is a mismatch
    // and never wraps to 65535.
    if (v.is_number_integer()) {
      int64_t i = v.get<int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (i < static_cast<int64_t>(std::numeric_limits<T>::min()) || i > static_cast<int64_t>(std::numeric_limits<T>::max()))
          return internal::Mismatch(v, name);
      } else {
        if (i < 0 || static_cast<uint64_t>(i) > static_cast<uint64_t>(std::numeric_limits<T>::max()))
          return internal::Mismatch(v, name);
      }
      out = static_cast<T>(i);
      return {};
    }
    if (v.is_number_float()) {
      // 1e3 is an integer written another way; 1.5 is not.
      double d = v.get<double>();
      if (!internal::FitsInteger<T>(d)) return internal::Mismatch(v, name);
      out = static_cast<T>(d);
      return {};
    }
    return internal::Mismatch(v, name);
  }
  static Status Encode(T value, json::Value& out) {
    out = value;
    return {};
  }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static const TypeDesc& Describe() {
    // A 4-byte type is named float32; any other size is named float64.
    static const TypeDesc d{TypeKind::kFloat, sizeof(T) == 4 ? "float32" : "float64", static_cast<int>(sizeof(T) * 8)};
    return d;
  }
  static Status Decode(const json::Value& v, T& out) {
    if (v.is_null()) return {};
    // Any JSON number, integral or not, is read as double, and FitsFloat then refuses values such
    // as 1e39 for float.
    if (!v.is_number()) return internal::Mismatch(v, Describe().name);
    double d = v.get<double>();
    if (!internal::FitsFloat<T>(d)) return internal::Mismatch(v, Describe().name);
    out = static_cast<T>(d);
    return {};
  }
  static Status Encode(T value, json::Value& out) {
    out = static_cast<double>(value);
    return {};
  }
};

template <>
struct Codec<std::string> {
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kString, "string"};
    return d;
  }
  static Status Decode(const json::Value& v, std::string& out) {
    if (v.is_null()) return {};
    if (!v.is_string()) return internal::Mismatch(v, "string");
    out = v.get_ref<const std::string&>();
    return {};
  }
  static Status Encode(const std::string& value, json::Value& out) {
    out = value;
    return {};
  }
};

template <>
struct Codec<RawJSON> {
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kRawJSON, "RawJSON"};
    return d;
  }
  // Unlike most decoders it does not skip null: null is kept as its written text too.
  static Status Decode(const json::Value& v, RawJSON& out) {
    out.text = WISP_TRY(json::Write(v));
    return {};
  }
  static Status Encode(const RawJSON& value, json::Value& out) {
    // An empty text encodes as null; any other text must parse as JSON, or the parse error is
    // returned.
    if (value.text.empty()) {
      out = nullptr;
      return {};
    }
    out = WISP_TRY(json::Parse(value.text));
    return {};
  }
};

template <>
struct Codec<std::vector<uint8_t>> {
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kBytes, "[]byte"};
    return d;
  }
  static Status Decode(const json::Value& v, std::vector<uint8_t>& out) {
    if (v.is_null()) return {};
    if (!v.is_string()) return internal::Mismatch(v, "[]byte");
    // Text that Base64Decode refuses returns its error before out is touched, so a failure leaves
    // out unchanged.
    std::string bytes = WISP_TRY(internal::Base64Decode(v.get_ref<const std::string&>()));
    out.assign(bytes.begin(), bytes.end());
    return {};
  }
  static Status Encode(const std::vector<uint8_t>& value, json::Value& out) {
    out = internal::Base64Encode(std::string_view(reinterpret_cast<const char*>(value.data()), value.size()));
    return {};
  }
};

template <class Rep, class Period>
struct Codec<std::chrono::duration<Rep, Period>> {
  using D = std::chrono::duration<Rep, Period>;
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kDuration, "Duration", 64};
    return d;
  }
  // Reads a whole count of nanoseconds through the int64 codec, which also refuses 1.5. The null
  // check comes after because that codec accepts null, and it keeps out as it was instead of
  // setting zero. duration_cast truncates, so 1500000 ns into milliseconds gives 1 ms.
  static Status Decode(const json::Value& v, D& out) {
    int64_t ns = 0;
    WISP_TRY(Codec<int64_t>::Decode(v, ns));
    if (v.is_null()) return {};
    out = std::chrono::duration_cast<D>(std::chrono::nanoseconds(ns));
    return {};
  }
  static Status Encode(const D& value, json::Value& out) {
    // Always written in nanoseconds, whatever the Period: 2 seconds gives 2000000000.
    out = static_cast<int64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(value).count());
    return {};
  }
};

template <>
struct Codec<std::chrono::system_clock::time_point> {
  using TP = std::chrono::system_clock::time_point;
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kTime, "Time"};
    return d;
  }
  static Status Decode(const json::Value& v, TP& out) {
    if (v.is_null()) return {};
    if (!v.is_string()) return internal::Mismatch(v, "Time");
    // out is assigned only when ParseRFC3339 succeeds.
    out = WISP_TRY(internal::ParseRFC3339(v.get_ref<const std::string&>()));
    return {};
  }
  static Status Encode(const TP& value, json::Value& out) {
    out = internal::FormatRFC3339(value);
    return {};
  }
};

// ---- Containers ----

template <class T>
struct Codec<std::vector<T>, std::enable_if_t<!std::is_same_v<T, uint8_t>>> {
  // The std::vector<uint8_t> specialisation is excluded here, so byte vectors stay base64 strings.
  // The name is built at first use, e.g. "[]int32".
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kList, "[]" + Codec<T>::Describe().name, 0, 0, internal::DescOf<T>()};
    return d;
  }
  static Status Decode(const json::Value& v, std::vector<T>& out) {
    if (v.is_null()) return {};
    if (!v.is_array()) return internal::Mismatch(v, Describe().name);
    // Cleared first, unlike the array and map codecs, so decoding [1] over {5,6} gives {1}. Each
    // element starts value-initialised, and the first failing element stops the loop with the
    // earlier ones already pushed.
    out.clear();
    out.reserve(v.size());
    for (const auto& item : v) {
      T value{};
      WISP_TRY(Codec<T>::Decode(item, value));
      out.push_back(std::move(value));
    }
    return {};
  }
  static Status Encode(const std::vector<T>& value, json::Value& out) {
    out = json::Value::array();
    for (const auto& item : value) {
      json::Value v;
      WISP_TRY(Codec<T>::Encode(item, v));
      out.push_back(std::move(v));
    }
    return {};
  }
};

template <class T, size_t N>
struct Codec<std::array<T, N>> {
  static const TypeDesc& Describe() {
    // N is kept as the length and appears in the name, e.g. "[4]int32".
    static const TypeDesc d{TypeKind::kArray, "[" + std::to_string(N) + "]" + Codec<T>::Describe().name, 0, N,
                            internal::DescOf<T>()};
    return d;
  }
  // Each element decodes in place over out[i]; the first failure stops the loop with the earlier
  // elements already written.
  static Status Decode(const json::Value& v, std::array<T, N>& out) {
    if (v.is_null()) return {};
    if (!v.is_array()) return internal::Mismatch(v, Describe().name);
    // Extra elements are ignored and missing ones stay zero, as for any array.
    for (size_t i = 0; i < N && i < v.size(); ++i) WISP_TRY(Codec<T>::Decode(v[i], out[i]));
    return {};
  }
  static Status Encode(const std::array<T, N>& value, json::Value& out) {
    out = json::Value::array();
    for (const auto& item : value) {
      json::Value v;
      WISP_TRY(Codec<T>::Encode(item, v));
      out.push_back(std::move(v));
    }
    return {};
  }
};

// Shared by std::map and std::unordered_map. Decode merges into out: keys missing from the JSON
// remain, and a key in both is overwritten. Each member name goes through KeyFrom before its
// value, so a bad key fails before its value is read.
template <class M>
struct MapCodec {
  using K = typename M::key_type;
  using V = typename M::mapped_type;
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kMap, "map[" + Codec<K>::Describe().name + "]" + Codec<V>::Describe().name, 0, 0,
                            internal::DescOf<V>(), internal::DescOf<K>()};
    return d;
  }
  static Status Decode(const json::Value& v, M& out) {
    if (v.is_null()) return {};
    if (!v.is_object()) return internal::Mismatch(v, Describe().name);
    for (const auto& [name, item] : v.items()) {
      K key{};
      WISP_TRY(internal::KeyFrom<K>(name, key, Codec<K>::Describe().name));
      V value{};
      WISP_TRY(Codec<V>::Decode(item, value));
      out[std::move(key)] = std::move(value);
    }
    return {};
  }
  static Status Encode(const M& value, json::Value& out) {
    // Member names sorted as text, so the output does not depend on hashing.
    std::map<std::string, const V*> sorted;
    // Keys are ordered by their text, so 10 comes before 9; two keys with the same text keep only
    // the value visited last.
    for (const auto& [k, v] : value) sorted[internal::KeyText(k)] = &v;
    out = json::Value::object();
    for (const auto& [name, v] : sorted) {
      json::Value item;
      WISP_TRY(Codec<V>::Encode(*v, item));
      out[name] = std::move(item);
    }
    return {};
  }
};
template <class K, class V, class C, class A>
struct Codec<std::map<K, V, C, A>> : MapCodec<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Codec<std::unordered_map<K, V, H, E, A>> : MapCodec<std::unordered_map<K, V, H, E, A>> {};

template <class T>
struct Codec<std::optional<T>> {
  static const TypeDesc& Describe() {
    // Named with a leading "*", e.g. "*string".
    static const TypeDesc d{TypeKind::kOptional, "*" + Codec<T>::Describe().name, 0, 0, internal::DescOf<T>()};
    return d;
  }
  static Status Decode(const json::Value& v, std::optional<T>& out) {
    // Null resets the optional, while the plain codecs leave their target alone on null.
    if (v.is_null()) {
      out.reset();
      return {};
    }
    // Starts from a fresh T rather than the held value, so a decode replaces it whole; on failure
    // out keeps its old state.
    T value{};
    WISP_TRY(Codec<T>::Decode(v, value));
    out = std::move(value);
    return {};
  }
  static Status Encode(const std::optional<T>& value, json::Value& out) {
    if (!value) {
      out = nullptr;
      return {};
    }
    return Codec<T>::Encode(*value, out);
  }
};

// ---- Types that encode themselves ----

template <class T>
struct Codec<T, std::enable_if_t<internal::SelfJSON<T>>> {
  static const TypeDesc& Describe() {
    // The name comes from an ADL overload of WispTypeName for T, shortened to its last segment.
    static const TypeDesc d{TypeKind::kSelfJSON, std::string(internal::LastSegment(WispTypeName(static_cast<const T*>(nullptr))))};
    return d;
  }
  // Null and every other value go to FromJSON unchanged; the type decides what null means.
  static Status Decode(const json::Value& v, T& out) { return out.FromJSON(v); }
  static Status Encode(const T& value, json::Value& out) {
    out = WISP_TRY(value.ToJSON());
    return {};
  }
};

template <class T>
struct Codec<T, std::enable_if_t<internal::SelfText<T> && !internal::SelfJSON<T>>> {
  static const TypeDesc& Describe() {
    static const TypeDesc d{TypeKind::kText, std::string(internal::LastSegment(WispTypeName(static_cast<const T*>(nullptr))))};
    return d;
  }
  // Only strings reach UnmarshalText; null keeps out as it is.
  static Status Decode(const json::Value& v, T& out) {
    if (v.is_null()) return {};
    if (!v.is_string()) return internal::Mismatch(v, Describe().name);
    return out.UnmarshalText(v.get_ref<const std::string&>());
  }
  static Status Encode(const T& value, json::Value& out) {
    out = value.MarshalText();
    return {};
  }
};

// ---- Types without a JSON form: described so that binding refuses them ----

template <class T>
struct InvalidCodec {
  static const TypeDesc& Describe();
  static Status Decode(const json::Value&, T&) { return Errorf("type {} cannot be encoded as JSON", Describe().name); }
  static Status Encode(const T&, json::Value&) { return Errorf("type {} cannot be encoded as JSON", Describe().name); }
};
template <class T>
struct Codec<std::complex<T>> : InvalidCodec<std::complex<T>> {};
template <class S>
struct Codec<std::function<S>> : InvalidCodec<std::function<S>> {};
template <>
struct Codec<void*> : InvalidCodec<void*> {};
// Covers pointers to functions only; void* has its own specialisation above.
template <class T>
struct Codec<T, std::enable_if_t<std::is_function_v<std::remove_pointer_t<T>> && std::is_pointer_v<T>>> : InvalidCodec<T> {};

namespace internal {
template <class T>
std::string InvalidName() {
  // Any type not listed here, such as std::function, a function pointer or complex<long double>,
  // reports "func".
  if constexpr (std::is_same_v<T, void*>) return "unsafe.Pointer";
  else if constexpr (std::is_same_v<T, std::complex<float>>) return "complex64";
  else if constexpr (std::is_same_v<T, std::complex<double>>) return "complex128";
  else return "func";
}
}  // namespace internal

// Defined outside the class, after InvalidName, so that helper is declared before use.
template <class T>
const TypeDesc& InvalidCodec<T>::Describe() {
  static const TypeDesc d{TypeKind::kInvalid, internal::InvalidName<T>()};
  return d;
}

// ---- Records ----

template <class T>
struct Codec<T, std::enable_if_t<internal::Record<T>>> {
  // Built once per record type inside an immediately invoked lambda. Skipped fields leave no
  // FieldDesc, and quoted is kept only when M is a quotable number, so on a string field it is
  // recorded as false.
  static const TypeDesc& Describe() {
    static const TypeDesc d = [] {
      const internal::QualifiedName& q = internal::QualifiedNameOf<T>();
      TypeDesc t{TypeKind::kRecord, q.name};
      t.named = true;
      t.pkg = q.pkg;
      t.doc = internal::TypeDocOf<T>();
      t.runtime_name = internal::RuntimeNameOf<T>();
      // std::apply unpacks the tuple from WispRecordFields, and the comma fold runs one lambda per
      // field in declaration order; M is the member's type with cv and reference removed.
      std::apply(
          [&](const auto&... f) {
            (([&] {
               if (f.skip) return;
               using M = std::remove_cvref_t<decltype(std::declval<T&>().*(f.member))>;
               FieldDesc field{std::string(f.name), std::string(f.json_name), f.omit_empty, internal::DescOf<M>()};
               field.omit_zero = f.omit_zero;
               field.quoted = f.quoted && internal::kQuotable<M>;
               field.embed = f.embed;
               field.tagged = f.tagged;
               field.doc = std::string(f.doc);
               t.fields.push_back(std::move(field));
             }()),
             ...);
          },
          WispRecordFields(static_cast<const T*>(nullptr)));
      return t;
    }();
    return d;
  }
  // Looks each field up by json_name through json::Member, so a missing member leaves the field as
  // it was and members that match no field are ignored. After the first failing field the rest are
  // skipped, and InField rewrites that error to name the record and the member.
  static Status Decode(const json::Value& v, T& out) {
    if (v.is_null()) return {};
    if (!v.is_object()) return internal::Mismatch(v, Describe().name);
    Status status;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (!status.ok() || f.skip) return;
             const json::Value* member = json::Member(v, f.json_name);
             if (!member) return;
             using M = std::remove_cvref_t<decltype(out.*(f.member))>;
             Status s;
             // With the string option, UnquoteNumber takes the number out of its text, and the
             // field's own codec then range-checks it.
             if constexpr (internal::kQuotable<M>) {
               if (f.quoted) {
                 json::Value number;
                 s = internal::UnquoteNumber(*member, number, Codec<M>::Describe().name);
                 if (s.ok()) s = Codec<M>::Decode(number, out.*(f.member));
               } else {
                 s = Codec<M>::Decode(*member, out.*(f.member));
               }
             } else {
               s = Codec<M>::Decode(*member, out.*(f.member));
             }
             if (!s.ok()) status = internal::InField(s.Err(), Describe().name, f.json_name);
           }()),
           ...);
        },
        WispRecordFields(static_cast<const T*>(nullptr)));
    return status;
  }
  // Builds the object field by field in declaration order; the first encode failure stops the
  // remaining fields and is returned as is, without InField.
  static Status Encode(const T& value, json::Value& out) {
    out = json::Value::object();
    Status status;
    std::apply(
        [&](const auto&... f) {
          (([&] {
             if (!status.ok() || f.skip) return;
             using M = std::remove_cvref_t<decltype(value.*(f.member))>;
             json::Value item;
             Status s = Codec<M>::Encode(value.*(f.member), item);
             if (!s.ok()) {
               status = s;
               return;
             }
             // Both omit checks look at the encoded item before quoting: IsEmptyJSON gets the
             // field's kind, and omit_zero compares with the encoding of M{}.
             if (f.omit_empty && internal::IsEmptyJSON(item, Codec<M>::Describe().kind)) return;
             if (f.omit_zero && item == ZeroOf<M>()) return;
             if constexpr (internal::kQuotable<M>) {
               if (f.quoted) internal::QuoteNumber(item);
             }
             // A later field with the same json_name replaces an earlier one.
             out[std::string(f.json_name)] = std::move(item);
           }()),
           ...);
        },
        WispRecordFields(static_cast<const T*>(nullptr)));
    return status;
  }

 private:
  // The JSON of a value-initialised M, for "omitzero".
  template <class M>
  static const json::Value& ZeroOf() {
    // Computed once per M; if encoding M{} fails, the zero is a default json::Value, and only
    // items equal to that count as zero.
    static const json::Value zero = [] {
      json::Value z;
      if (!Codec<M>::Encode(M{}, z).ok()) z = json::Value();
      return z;
    }();
    return zero;
  }
};

// ---- Enumerations ----

template <class T>
struct Codec<T, std::enable_if_t<internal::Enumeration<T>>> {
  using U = std::underlying_type_t<T>;
  static const auto& Entries() {
    // Fetched once; every lookup below is a linear scan of this list.
    static const auto entries = WispEnumValues(static_cast<const T*>(nullptr));
    return entries;
  }
  // The first entry decides whether the enum travels as text or as its underlying number.
  static bool AsText() { return Entries()[0].has_text; }
  static const TypeDesc& Describe() {
    static const TypeDesc d = [] {
      const internal::QualifiedName& q = internal::QualifiedNameOf<T>();
      // Text enums are described as kString with no bit width; numeric ones as kInt or kUint by
      // the underlying type's sign, with its width, e.g. 32 for an int-based enum.
      TypeDesc t{AsText() ? TypeKind::kString : std::is_signed_v<U> ? TypeKind::kInt : TypeKind::kUint, q.name};
      if (!AsText()) t.bits = static_cast<int>(sizeof(U) * 8);
      t.named = true;
      t.pkg = q.pkg;
      t.doc = internal::TypeDocOf<T>();
      for (const auto& e : Entries()) {
        // Mixed entries are caught when the description is first built: an entry whose has_text
        // differs from the first goes to Fatal.
        if (e.has_text != AsText()) Fatal("wisp: enumeration " + q.name + " mixes texts and numbers");
        // enum_values holds each entry's text, or its number in decimal.
        t.enum_values.push_back(e.has_text ? std::string(e.text) : std::to_string(static_cast<U>(e.value)));
      }
      return t;
    }();
    return d;
  }
  // Text enums compare the string exactly with each entry's text. Numeric ones decode through the
  // underlying integer codec first, so out-of-range numbers fail there, and the number must then
  // equal some entry. A value that matches no entry gets an error quoting the JSON as written.
  static Status Decode(const json::Value& v, T& out) {
    if (v.is_null()) return {};
    if (AsText()) {
      if (!v.is_string()) return internal::Mismatch(v, Describe().name);
      for (const auto& e : Entries())
        if (e.text == v.get_ref<const std::string&>()) {
          out = e.value;
          return {};
        }
    } else {
      U number{};
      WISP_TRY(Codec<U>::Decode(v, number));
      for (const auto& e : Entries())
        if (static_cast<U>(e.value) == number) {
          out = e.value;
          return {};
        }
    }
    return Errorf("json: {} is not a value of type {}", WISP_TRY(json::Write(v)), Describe().name);
  }
  // A value not among the entries fails, and the error prints it cast to int64.
  static Status Encode(T value, json::Value& out) {
    for (const auto& e : Entries())
      if (e.value == value) {
        if (AsText()) out = std::string(e.text);
        else out = static_cast<U>(value);
        return {};
      }
    return Errorf("json: {} is not a value of type {}", static_cast<int64_t>(value), Describe().name);
  }
};

}  // namespace wisp
