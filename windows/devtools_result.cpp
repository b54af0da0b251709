/*
 * Builds and reads the JSON of DevTools protocol calls that evaluate script. AsyncFunctionParams
 * wraps a function body into the call's parameters, and AsyncFunctionResult turns the call's JSON
 * answer into the body's string result or its exception. RefineDevToolsError adds the protocol's
 * error message to a failed call's error.
 */
#include "windows/devtools_result.h"

#include "base/json.h"

namespace wisp::windows {

namespace {

std::string StringMember(const json::Value& object, std::string_view name) {
  const json::Value* v = json::Member(object, name);
  return v && v->is_string() ? v->get<std::string>() : std::string();
}

}  // namespace

std::string AsyncFunctionParams(std::string_view body) {
  json::Value params = json::Value::object();
  // The newlines keep a body that ends in a // comment from commenting out the closing "})()".
  params["expression"] = "(async () => {\n" + std::string(body) + "\n})()";
  params["awaitPromise"] = true;
  params["returnByValue"] = true;
  // Written from a string, a bool and a bool: it cannot fail.
  return json::Write(params).ValueOr("{}");
}

Error RefineDevToolsError(std::string_view method, const Error& call_error, std::string_view result_json) {
  auto parsed = json::Parse(result_json);
  // Anything other than a JSON object leaves the call's own error unchanged.
  if (!parsed.ok() || !parsed->is_object()) return call_error;
  // The protocol's error object; some runtimes answer it bare, without the
  // enclosing {"error": ...}.
  const json::Value* err = json::Member(*parsed, "error");
  const json::Value& object = err && err->is_object() ? *err : *parsed;
  std::string message = StringMember(object, "message");
  const json::Value* code = json::Member(object, "code");
  bool navigated = code && code->is_number_integer() && code->get<int64_t>() == -32000 &&
                   message == "Inspected target navigated or closed";
  if (method == kEvaluateMethod && navigated) return Error(kNavigatedAwayText);
  // For example, a call error "X failed" with the message "boom" becomes "X failed: boom" and
  // keeps the call error's kind.
  if (!message.empty()) return Error(call_error.Text() + ": " + message, call_error, call_error.Kind());
  return call_error;
}

Result<std::string> AsyncFunctionResult(std::string_view result_json) {
  auto parsed = json::Parse(result_json);
  // An answer that is not a JSON object counts as an empty string result, not an error.
  if (!parsed.ok() || !parsed->is_object()) return std::string();
  if (const json::Value* details = json::Member(*parsed, "exceptionDetails")) {
    std::string text;
    if (const json::Value* exception = json::Member(*details, "exception")) {
      text = StringMember(*exception, "description");
    }
    if (text.empty()) text = StringMember(*details, "text");
    return Error(text);
  }
  const json::Value* result = json::Member(*parsed, "result");
  const json::Value* value = result ? json::Member(*result, "value") : nullptr;
  // Only string values are returned, so a body returning a number or an object yields an empty
  // string.
  return value && value->is_string() ? value->get<std::string>() : std::string();
}

}  // namespace wisp::windows
