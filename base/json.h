#pragma once
// The one strict JSON layer, over nlohmann's ordered values.
//
// Reading: member names are matched exactly, members a record does not know are
// ignored by the callers, a duplicate member name anywhere is an error, and
// invalid UTF-8 is replaced by U+FFFD before parsing instead of failing.
// Writing: numbers as JavaScript prints them (1, 0.5, 1e+21, 1e-7), NaN and
// infinities refused, invalid UTF-8 replaced, objects in insertion order, and
// (for anything that goes into page script) U+2028/U+2029 escaped so a string
// literal can never end a script line.
//
// Include this header only where JSON is handled: nlohmann is heavy to compile.
// Any thread.

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace wisp::json {

using Value = nlohmann::ordered_json;

// Arrays and objects nested deeper than this are refused by Parse and Write
// with kTooDeepText (kind kInvalid). Both walk a value level by level, and a
// page can send any shape: without a bound, a deep enough value exhausts the
// thread's stack. The engines' own structured-clone limits sit near here too.
inline constexpr int kMaxDepth = 256;
inline constexpr std::string_view kTooDeepText = "wisp: JSON nested deeper than 256 levels";

Result<Value> Parse(std::string_view text);

Result<std::string> Write(const Value& value);
// As Write, laid out for people: every member and item on a line of its own,
// `indent` spaces per level, ": " after member names; empty containers stay
// "{}" and "[]". For the framework's small files.
Result<std::string> WriteIndented(const Value& value, int indent);
// As Write, with U+2028 and U+2029 escaped: for text evaluated as script.
Result<std::string> WriteForScript(const Value& value);

// A JSON string literal of `text`: always safe to paste into page script.
std::string Quote(std::string_view text);

// A finite number the way JavaScript's Number.prototype.toString writes it.
std::string FormatNumber(double value);

// The member `name` of an object (exact match), or nullptr when absent or when
// `object` is not an object.
const Value* Member(const Value& object, std::string_view name);

}  // namespace wisp::json
