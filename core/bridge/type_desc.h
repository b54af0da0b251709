#pragma once
// TypeDesc: what the page sees of a native type, as a small tree.
//
// Every type that crosses the bridge (a bound method's parameters and result,
// an event payload) has one description, built once and never freed. Elements
// are reached through functions rather than pointers so that a record may refer
// to itself (an optional child of its own type) without building an endless
// tree; walkers keep a set of visited descriptions. The binding check and the
// page-side declaration generator both read these trees.
//
// Any thread (immutable after first use).

#include <cstddef>
#include <string>
#include <vector>

#include "base/result.h"

namespace wisp {

enum class TypeKind {
  kBool,
  kInt,       // signed integer of `bits`
  kUint,      // unsigned integer of `bits`
  kFloat,     // floating point of `bits`
  kString,
  kBytes,     // byte list, base64 text in JSON
  kTime,      // time point, RFC 3339 text
  kDuration,  // integer nanoseconds
  kRawJSON,   // any JSON, kept as text
  kText,      // a type that encodes itself as JSON text
  kSelfJSON,  // a type that encodes itself as any JSON
  kList,      // elem
  kArray,     // elem, length
  kMap,       // key, elem
  kRecord,    // fields
  kOptional,  // elem; null when absent
  kChannel,   // elem: the type of the values it carries
  kInvalid,   // a type that has no JSON form (complex numbers, functions, untyped pointers, queues)
};

struct TypeDesc;
using DescFn = const TypeDesc& (*)();

struct FieldDesc {
  std::string name;       // the member's own name
  std::string json_name;  // the member name in JSON
  bool omit_empty = false;
  DescFn type = nullptr;
};

struct TypeDesc {
  TypeKind kind = TypeKind::kInvalid;
  std::string name;     // "int64", "[]string", "map[string]int64", "Options"
  int bits = 0;         // numbers
  size_t length = 0;    // arrays
  DescFn elem = nullptr;
  DescFn key = nullptr;
  std::vector<FieldDesc> fields = {};  // records: only the fields that are encoded
};

// The checks a type must pass to be a bound method's parameter or result:
// nothing that holds a Channel, no type without a JSON form, map keys that
// JSON can name. A channel is allowed only as the parameter itself, which the
// binder checks through the type of its values.
Status CheckType(const TypeDesc& type);

// Whether `type` is or holds a Channel anywhere (itself, an element, a map key
// or value, a field).
bool HasChannel(const TypeDesc& type);

}  // namespace wisp
