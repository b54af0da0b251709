#pragma once
// The developer-protocol side of CallAsyncFunction: the Runtime.evaluate call
// that runs an async function body, and what its answers mean.
//
// Runtime.evaluate awaits the function's promise and returns its value by
// value; the bridge's async functions answer a JSON text, so the value is
// expected to be a string. An exception thrown by the body comes back as a
// successful call whose result carries "exceptionDetails".
//
// Any thread; pure.

#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp::windows {

inline constexpr const char* kEvaluateMethod = "Runtime.evaluate";
inline constexpr const char* kNavigatedAwayText = "wisp: the page navigated away before it answered";

// The parameters of the Runtime.evaluate call that runs `body`.
std::string AsyncFunctionParams(std::string_view body);

// The error of a failed developer-protocol call of `method`, refined with the
// protocol's answer `result_json` (which may be empty or not JSON).
Error RefineDevToolsError(std::string_view method, const Error& call_error, std::string_view result_json);

// The async function's string result from a successful Runtime.evaluate, or
// the exception it threw.
Result<std::string> AsyncFunctionResult(std::string_view result_json);

}  // namespace wisp::windows
