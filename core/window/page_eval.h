#pragma once
// Page evaluation with decoded results: the script's value as a generic JSON
// value, or decoded into a caller-chosen record. Brings in the JSON layer and
// the codecs, so only code that evaluates with results includes it.
//
// Any thread, like Page::EvalJSON.

#include <optional>
#include <string>

#include "base/json.h"
#include "core/bridge/codec.h"
#include "core/window/page.h"

namespace wisp {

// The script's value; none when it produced no value (undefined).
inline Result<std::optional<json::Value>> Eval(Page& page, const std::string& script) {
  std::string text = WISP_TRY(page.EvalJSON(script));
  if (text.empty()) return std::optional<json::Value>();
  json::Value v = WISP_TRY(json::Parse(text));
  return std::optional<json::Value>(std::move(v));
}

// The script's value decoded into T; T's zero value when it produced none.
template <class T>
Result<T> EvalAs(Page& page, const std::string& script) {
  std::string text = WISP_TRY(page.EvalJSON(script));
  T out{};
  if (text.empty()) return out;
  json::Value v = WISP_TRY(json::Parse(text));
  WISP_TRY(Decode(v, out));
  return out;
}

}  // namespace wisp
