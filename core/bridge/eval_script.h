#pragma once
// The texts of script evaluation with a result: the wrapper that turns any
// script into an async function body answering one JSON object, and the
// reading of that answer. Any thread.

#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp {

// Trailing spaces, tabs, line breaks and semicolons removed.
std::string TrimScript(std::string_view script);
// The wrapper around the script as one expression, and as a statement list.
std::string EvalExpressionBody(std::string_view script);
std::string EvalStatementBody(std::string_view script);
// The JSON of the value, or the page's error ("wisp: javascript error: ..."),
// "wisp: the page navigated away before it answered", or
// "wisp: unexpected eval result ...".
Result<std::string> ParseEvalOutcome(std::string_view text);

}  // namespace wisp
