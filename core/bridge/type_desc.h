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

// One encoded member of a record, with the options of its JSON tag as the
// codec applies them (a tag of "-" leaves the field out of the list).
struct FieldDesc {
  std::string name;         // the member's own name
  std::string json_name;    // the member name in JSON: the tag's name (single quotes removed), else `name`
  bool omit_empty = false;  // "omitempty": left out when its JSON is false, 0, "", null, [] or {}
  DescFn type = nullptr;
  bool omit_zero = false;   // "omitzero": left out when it encodes like a value-initialised member
  bool quoted = false;      // "string": an integer or floating-point value travels as JSON text ("12")
  bool embed = false;       // "embed": the members of its record are written into the enclosing object
  bool tagged = false;      // the tag gave the JSON name (rather than the member's own name)
  std::string doc = {};     // for page-side declarations; empty when none was given
};

struct TypeDesc {
  TypeKind kind = TypeKind::kInvalid;
  std::string name;     // "int64", "[]string", "map[string]int64", "Options", "Page[wisp.Item]"
  int bits = 0;         // numbers
  size_t length = 0;    // arrays
  DescFn elem = nullptr;
  DescFn key = nullptr;
  std::vector<FieldDesc> fields = {};  // records: only the fields that are encoded

  // What page-side declarations need beyond the JSON shape.
  // The program's own named types (records, enumerations) carry `named`, the
  // namespace they live in as a path ("wisp/installer"; anonymous namespaces
  // left out) and their documentation. Built-in types (numbers, texts, lists,
  // maps, optionals) have none of these.
  bool named = false;
  std::string pkg = {};
  std::string doc = {};
  // An enumeration's values, in declaration order: the texts themselves for
  // kString, decimal integers for kInt and kUint. Empty for every other type.
  std::vector<std::string> enum_values = {};
  // A framework type that the page-side module "wisp-runtime" already
  // declares, under this name ("ThemePreferences"); empty for all others.
  std::string runtime_name = {};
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
