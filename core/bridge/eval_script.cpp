/*
 * Builds the JavaScript that wraps a script so its outcome comes back as one JSON string, and
 * reads that string back. TrimScript prepares the script text, and the two body builders splice it
 * into an async arrow function. One form takes an expression, the other a block. Each arrow is
 * called at once, and its promise is passed as `p` to the shared wrapper head. ParseEvalOutcome
 * then turns the wrapper's answer into the value's JSON or one of three errors.
 */
#include "core/bridge/eval_script.h"

#include "base/json.h"
#include "base/quote.h"
#include "core/bridge/codec.h"

namespace wisp {
namespace {

// Awaits the script's promise, notices the page being left (its "pagehide")
// and answers one JSON text in every case.
constexpr std::string_view kWrapperHead =
    "return(async p=>{let h;try{return JSON.stringify({ok:true,v:await new Promise((ok,no)=>{try{addEventListener("
    "'pagehide',h=()=>no(h),true)}catch{}p.then(ok,no)})})}catch(e){return JSON.stringify(e===h?{left:true}:{ok:false,"
    "e:String(e&&e.message||e)})}finally{try{removeEventListener('pagehide',h,true)}catch{}}})(";

}  // namespace

// Scans back from the end. For example, "1+1; \t\r\n;" stops at the last '1' and gives "1+1", and
// ";;" gives "". A trailing ';' inside the "(\n...\n)" of the expression form would be a syntax
// error.
std::string TrimScript(std::string_view script) {
  size_t end = script.size();
  while (end > 0) {
    char c = script[end - 1];
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n' && c != ';') break;
    --end;
  }
  return std::string(script.substr(0, end));
}

// The line breaks around the script keep a trailing // comment from hiding the closing
// parentheses. The final ")" closes the call that kWrapperHead opened.
std::string EvalExpressionBody(std::string_view script) {
  std::string out(kWrapperHead);
  out += "(async()=>(\n";
  out += script;
  out += "\n))())";
  return out;
}

// The block form lets `return` statements work. Without a return the value is undefined,
// JSON.stringify drops `v`, and the answer is {"ok":true}.
std::string EvalStatementBody(std::string_view script) {
  std::string out(kWrapperHead);
  out += "(async()=>{\n";
  out += script;
  out += "\n})())";
  return out;
}

Result<std::string> ParseEvalOutcome(std::string_view text) {
  auto parsed = json::Parse(text);
  // Quoting the whole of a text nested too deep would only bury the reason.
  if (!parsed.ok() && parsed.Err().Is(json::kTooDeepText)) return parsed.Err();
  Status status = parsed.ok() ? Status() : Status(parsed.Err());
  bool ok = false, left = false;
  std::string e;
  const json::Value* v = nullptr;
  if (status.ok()) {
    const json::Value& root = *parsed;
    if (!root.is_object()) {
      status = internal::Mismatch(root, "evalResult");
    } else {
      // Members are decoded only while status is still ok, so the first failure is the one
      // reported. {"ok":"yes"} fails here as a bool mismatch.
      if (const auto* m = json::Member(root, "ok"); m && status.ok()) status = Decode(*m, ok);
      if (const auto* m = json::Member(root, "e"); m && status.ok()) status = Decode(*m, e);
      if (const auto* m = json::Member(root, "left"); m && status.ok()) status = Decode(*m, left);
      // `v` is kept as a parsed value and written back as JSON, whatever its type.
      v = json::Member(root, "v");
    }
  }
  if (!status.ok()) return Errorf("wisp: unexpected eval result {}: {}", GoQuote(text), status.Err());
  // `left` is checked before `ok`, so {"left":true} needs no other member.
  if (left) return Error("wisp: the page navigated away before it answered");
  if (ok) {
    // An undefined result has no `v` and yields an empty string, not "null".
    if (!v) return std::string();
    return json::Write(*v);
  }
  return Error("wisp: javascript error: " + e);
}

}  // namespace wisp
