#pragma once
// Typed JSON codecs for everything that crosses the bridge.
//
// Codec<T> decodes a parsed JSON value into a T, encodes a T, and describes T
// (TypeDesc). The rules are those of the page protocol: member names matched
// exactly, unknown members ignored, null leaves a value at its zero, empty
// lists written as [], byte lists as base64 text, time points as RFC 3339 text
// and durations as integer nanoseconds. Types without a codec do not compile;
// types that exist but have no JSON form (complex numbers, functions, untyped
// pointers) describe themselves as invalid so that binding can refuse them
// with the same text for every such type.
//
// Records list their fields once, in the record's own namespace:
//
//   struct Options { std::string Name; int64_t Count = 0; };
//   WISP_DOC(Options, "How a run goes.")
//   WISP_RECORD(Options, (Name, "name"), (Count, "count,omitempty", "How many times; 0 means once."))
//
// A field's tag is its JSON name followed by options after commas; the name
// may be written in single quotes ("'name'") and may be empty (the member's
// own name is used). A tag of exactly "-" leaves the field out of JSON.
// Options: "omitempty" (left out when false, 0, "", null, [] or {}),
// "omitzero" (left out when it encodes like a value-initialised member),
// "string" (an integer or floating-point member travels as JSON text, "12").
// "embed" (members written into the enclosing object) is not encoded yet:
// binding refuses a record that uses it. The optional third element is the
// field's documentation for page-side declarations.
//
// Enumerations cross as texts or as their numbers:
//
//   enum class Cow { kPello, kMeow };
//   WISP_ENUM(Cow, (kPello, "pello"), (kMeow, "meow"))   // "pello" | "meow"
//   enum class Level : int { kLow = 1, kHigh = 5 };
//   WISP_ENUM(Level, kLow, kHigh)                         // 1 | 5
//
// Values not listed are refused both ways.
//
// WISP_DOC(Type, "text") documents a record, an enumeration or a service type
// for page-side declarations; write it before the type's other macro. The
// declarations name a type by its own name and its namespace, which the
// compiler spells out: no need to repeat them.
//
// Include only where values are bound or encoded: it brings in nlohmann.
// The template bodies live in codec-inl.h, which this header includes last.
// Any thread.

#include <array>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "core/bridge/type_desc.h"

namespace wisp {

// Any JSON value, kept as its compact text ("null" when empty).
struct RawJSON {
  std::string text;
};

// The last parameter of a method that takes any number of trailing arguments.
template <class T>
struct Variadic {
  std::vector<T> values;
};

template <class T, class = void>
struct Codec;  // no codec: the type cannot cross the bridge

// Decodes `v` into `out` (which holds its zero value or a default).
template <class T>
Status Decode(const json::Value& v, T& out);
template <class T>
Status Encode(const T& value, json::Value& out);
template <class T>
const TypeDesc& DescribeType();
// The JSON text of `value` as it is written into page script.
template <class T>
Result<std::string> EncodeText(const T& value);

// The codecs of the standard types and of records are defined in codec-inl.h,
// included at the end of this file.

}  // namespace wisp

// ---- Macros ----

#define WISP_PARENS_ ()
#define WISP_EXPAND_(...) WISP_EXPAND4_(WISP_EXPAND4_(WISP_EXPAND4_(WISP_EXPAND4_(__VA_ARGS__))))
#define WISP_EXPAND4_(...) WISP_EXPAND3_(WISP_EXPAND3_(WISP_EXPAND3_(WISP_EXPAND3_(__VA_ARGS__))))
#define WISP_EXPAND3_(...) WISP_EXPAND2_(WISP_EXPAND2_(WISP_EXPAND2_(WISP_EXPAND2_(__VA_ARGS__))))
#define WISP_EXPAND2_(...) WISP_EXPAND1_(WISP_EXPAND1_(WISP_EXPAND1_(WISP_EXPAND1_(__VA_ARGS__))))
#define WISP_EXPAND1_(...) __VA_ARGS__
// WISP_FOR_EACH_(m, a, x, y, z) gives m(a, x), m(a, y), m(a, z) separated by `sep`.
#define WISP_FOR_EACH_(macro, a, ...) __VA_OPT__(WISP_EXPAND_(WISP_FOR_EACH_HELPER_(macro, a, __VA_ARGS__)))
#define WISP_FOR_EACH_HELPER_(macro, a, x, ...) \
  macro(a, x) __VA_OPT__(, WISP_FOR_EACH_AGAIN_ WISP_PARENS_(macro, a, __VA_ARGS__))
#define WISP_FOR_EACH_AGAIN_() WISP_FOR_EACH_HELPER_
#define WISP_STRIP_(...) __VA_ARGS__
#define WISP_CALL_(m, ...) m(__VA_ARGS__)

// WISP_IS_PAREN_(x) is 1 when x is a parenthesised list, else 0.
#define WISP_IS_PAREN_(x) WISP_IS_PAREN_CHECK_(WISP_IS_PAREN_PROBE_ x)
#define WISP_IS_PAREN_PROBE_(...) ~, 1
#define WISP_IS_PAREN_CHECK_(...) WISP_IS_PAREN_SECOND_(__VA_ARGS__, 0, ~)
#define WISP_IS_PAREN_SECOND_(a, b, ...) b
#define WISP_CAT_(a, b) WISP_CAT_IMPL_(a, b)
#define WISP_CAT_IMPL_(a, b) a##b
#define WISP_FIRST_(a, ...) a
#define WISP_REST_(a, ...) __VA_ARGS__

#define WISP_RECORD_FIELD_IMPL_(Type, member, ...) \
  ::wisp::internal::MakeField<Type>(#member, &Type::member, __VA_ARGS__)
#define WISP_RECORD_FIELD_(Type, f) WISP_CALL_(WISP_RECORD_FIELD_IMPL_, Type, WISP_STRIP_ f)

// Names a record's fields with their JSON tags; use in the record's namespace.
#define WISP_RECORD(Type, ...)                                                                        \
  [[maybe_unused]] inline auto WispRecordFields(const Type*) {                                        \
    return std::make_tuple(WISP_FOR_EACH_(WISP_RECORD_FIELD_, Type, __VA_ARGS__));                    \
  }

// Names a type that encodes itself (ToJSON/FromJSON or MarshalText/UnmarshalText).
#define WISP_NAMED_TYPE(Type) \
  [[maybe_unused]] inline std::string_view WispTypeName(const Type*) { return ::wisp::internal::LastSegment(#Type); }

// Documents a type for page-side declarations; use in the type's namespace,
// before its WISP_RECORD, WISP_ENUM or WISP_SERVICE.
#define WISP_DOC(Type, text) \
  [[maybe_unused]] inline std::string_view WispTypeDoc(const Type*) { return text; }

// Marks a framework record that the page-side module "wisp-runtime" declares
// itself under `ts_name`: declarations import it instead of repeating it.
#define WISP_RUNTIME_TYPE(Type, ts_name) \
  [[maybe_unused]] inline std::string_view WispRuntimeName(const Type*) { return ts_name; }

#define WISP_ENUM_ENTRY_0_(Type, e) ::wisp::internal::EnumEntry<Type>{Type::e, {}, false}
#define WISP_ENUM_ENTRY_1_(Type, e) ::wisp::internal::EnumEntry<Type>{Type::WISP_FIRST_ e, WISP_REST_ e, true}
#define WISP_ENUM_ENTRY_(Type, e) WISP_CAT_(WISP_ENUM_ENTRY_, WISP_CAT_(WISP_IS_PAREN_(e), _))(Type, e)

// Lists an enumeration's values: each as (enumerator, "text") to send texts,
// or as a bare enumerator to send its number. Use in the type's namespace.
#define WISP_ENUM(Type, ...)                                                                  \
  [[maybe_unused]] inline auto WispEnumValues(const Type*) {                                  \
    return std::array{WISP_FOR_EACH_(WISP_ENUM_ENTRY_, Type, __VA_ARGS__)};                   \
  }

#include "core/bridge/codec-inl.h"  // IWYU pragma: export
