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
//   WISP_RECORD(Options, (Name, "name"), (Count, "count,omitempty"))
//
// A field's option text follows the JSON name after a comma ("omitempty");
// a JSON name of "-" leaves the field out of JSON.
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

#define WISP_RECORD_FIELD_IMPL_(Type, member, tag) ::wisp::internal::MakeField<Type>(#member, &Type::member, tag)
#define WISP_RECORD_FIELD_(Type, f) WISP_CALL_(WISP_RECORD_FIELD_IMPL_, Type, WISP_STRIP_ f)

// Names a record's fields with their JSON names; use in the record's namespace.
#define WISP_RECORD(Type, ...)                                                                        \
  [[maybe_unused]] inline auto WispRecordFields(const Type*) {                                        \
    return std::make_tuple(WISP_FOR_EACH_(WISP_RECORD_FIELD_, Type, __VA_ARGS__));                    \
  }                                                                                                   \
  [[maybe_unused]] inline std::string_view WispRecordName(const Type*) {                              \
    return ::wisp::internal::LastSegment(#Type);                                                      \
  }

// Names a type that encodes itself (ToJSON/FromJSON or MarshalText/UnmarshalText).
#define WISP_NAMED_TYPE(Type) \
  [[maybe_unused]] inline std::string_view WispTypeName(const Type*) { return ::wisp::internal::LastSegment(#Type); }

#include "core/bridge/codec-inl.h"  // IWYU pragma: export
