#include "base/json.h"

#include <charconv>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "base/utf.h"

namespace wisp::json {
namespace {

// Builds the value while parsing so duplicate member names can be refused;
// nlohmann's own parser keeps the last one silently. Each object's names go
// into a hash set, and members are appended without a lookup: the ordered
// object's own insertion searches its members one by one, which made a page's
// message of many members cost time in the square of their number.
class StrictBuilder : public nlohmann::json_sax<Value> {
 public:
  Value root;
  std::string error;

  bool null() override { return Scalar(Value(nullptr)); }
  bool boolean(bool v) override { return Scalar(Value(v)); }
  bool number_integer(number_integer_t v) override { return Scalar(Value(v)); }
  bool number_unsigned(number_unsigned_t v) override { return Scalar(Value(v)); }
  bool number_float(number_float_t v, const string_t&) override { return Scalar(Value(v)); }
  bool string(string_t& v) override { return Scalar(Value(std::move(v))); }
  bool binary(binary_t&) override { return Fail("json: binary values are not JSON"); }
  bool start_object(std::size_t) override { return Open(Value::object()); }
  bool key(string_t& name) override {
    Frame& top = stack_.back();
    if (!top.keys.insert(name).second) return Fail("json: duplicate member name " + Quote(name));
    pending_key_ = std::move(name);
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override { return Open(Value::array()); }
  bool end_array() override {
    stack_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& ex) override {
    if (error.empty()) error = std::string("json: ") + ex.what();
    return false;
  }

 private:
  struct Frame {
    Value* value;
    std::unordered_set<std::string> keys;
  };

  bool Fail(std::string text) {
    error = std::move(text);
    return false;
  }
  // The containers open on the stack never move: siblings are only added to
  // a container after the one before them has closed.
  bool Open(Value container) {
    if (stack_.size() >= static_cast<size_t>(kMaxDepth)) {
      error = std::string(kTooDeepText);
      return false;
    }
    stack_.push_back({Place(std::move(container)), {}});
    return true;
  }
  Value* Place(Value v) {
    if (stack_.empty()) {
      root = std::move(v);
      return &root;
    }
    Value& parent = *stack_.back().value;
    if (parent.is_object()) {
      // key() has refused a repeated name already.
      auto& members = parent.get_ref<Value::object_t&>();
      members.Container::emplace_back(std::move(pending_key_), std::move(v));
      return &members.back().second;
    }
    parent.push_back(std::move(v));
    return &parent.back();
  }
  bool Scalar(Value v) {
    Place(std::move(v));
    return true;
  }

  std::vector<Frame> stack_;
  std::string pending_key_;
};

constexpr char kHex[] = "0123456789abcdef";

void AppendQuoted(std::string& out, std::string_view raw, bool for_script) {
  // Valid text, the usual case, is quoted where it stands; only broken text
  // is copied to be mended first.
  std::string mended;
  std::string_view clean = raw;
  if (!IsValidUTF8(raw)) {
    mended = SanitizeUTF8(raw);
    clean = mended;
  }
  out += '"';
  // Characters that stand as they are go out in runs, not one by one: a
  // large text (a channel's value, a file's contents) is mostly such a run.
  size_t run = 0;
  for (size_t i = 0; i < clean.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(clean[i]);
    if (c >= 0x20 && c != '"' && c != '\\' && c != 0x7F && c != 0xE2) continue;
    if (c == 0xE2) {
      // U+2028 and U+2029 end a line inside a script's string literal.
      if (for_script && i + 2 < clean.size() && static_cast<unsigned char>(clean[i + 1]) == 0x80 &&
          (static_cast<unsigned char>(clean[i + 2]) == 0xA8 || static_cast<unsigned char>(clean[i + 2]) == 0xA9)) {
        out.append(clean, run, i - run);
        out += static_cast<unsigned char>(clean[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
        i += 2;
        run = i + 1;
      }
      continue;
    }
    out.append(clean, run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(clean, run, clean.size() - run);
  out += '"';
}

// `depth` counts the containers around `v`; the recursion stops at kMaxDepth,
// well before the stack could run out.
// `indent` > 0 puts each member and item on its own line, `indent` spaces per
// level, with ": " after names; 0 writes everything on one line.
Status AppendValue(std::string& out, const Value& v, bool for_script, int depth = 0, int indent = 0) {
  auto newline = [&](int level) {
    if (indent <= 0) return;
    out += '\n';
    out.append(static_cast<size_t>(level) * static_cast<size_t>(indent), ' ');
  };
  if (v.is_structured() && depth >= kMaxDepth) return Error(std::string(kTooDeepText), ErrKind::kInvalid);
  switch (v.type()) {
    case Value::value_t::null: out += "null"; return {};
    case Value::value_t::boolean: out += v.get<bool>() ? "true" : "false"; return {};
    case Value::value_t::number_integer: out += std::to_string(v.get<int64_t>()); return {};
    case Value::value_t::number_unsigned: out += std::to_string(v.get<uint64_t>()); return {};
    case Value::value_t::number_float: {
      double d = v.get<double>();
      if (!std::isfinite(d)) return Error("json: unsupported value: " + std::string(std::isnan(d) ? "NaN" : d > 0 ? "+Inf" : "-Inf"));
      out += FormatNumber(d);
      return {};
    }
    case Value::value_t::string: AppendQuoted(out, v.get_ref<const std::string&>(), for_script); return {};
    case Value::value_t::array: {
      out += '[';
      bool first = true;
      for (const auto& item : v) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        WISP_TRY(AppendValue(out, item, for_script, depth + 1, indent));
      }
      if (!first) newline(depth);
      out += ']';
      return {};
    }
    case Value::value_t::object: {
      out += '{';
      bool first = true;
      for (const auto& [name, item] : v.items()) {
        if (!first) out += ',';
        first = false;
        newline(depth + 1);
        AppendQuoted(out, name, for_script);
        out += indent > 0 ? ": " : ":";
        WISP_TRY(AppendValue(out, item, for_script, depth + 1, indent));
      }
      if (!first) newline(depth);
      out += '}';
      return {};
    }
    case Value::value_t::binary:
    case Value::value_t::discarded: return Error("json: unsupported value");
  }
  return Error("json: unsupported value");
}

}  // namespace

Result<Value> Parse(std::string_view text) {
  // Only text with broken UTF-8 is copied to be mended; valid text (nearly
  // all of it: page calls are parsed here one by one) is read in place.
  std::string clean;
  if (!IsValidUTF8(text)) {
    clean = SanitizeUTF8(text);
    text = clean;
  }
  StrictBuilder builder;
  bool ok = Value::sax_parse(text.data(), text.data() + text.size(), &builder, nlohmann::detail::input_format_t::json,
                             true);
  if (!ok) return Error(builder.error.empty() ? std::string("json: invalid JSON") : builder.error, ErrKind::kInvalid);
  return std::move(builder.root);
}

Result<std::string> Write(const Value& value) {
  std::string out;
  WISP_TRY(AppendValue(out, value, false));
  return out;
}

Result<std::string> WriteIndented(const Value& value, int indent) {
  std::string out;
  WISP_TRY(AppendValue(out, value, false, 0, indent));
  return out;
}

Result<std::string> WriteForScript(const Value& value) {
  std::string out;
  WISP_TRY(AppendValue(out, value, true));
  return out;
}

std::string Quote(std::string_view text) {
  std::string out;
  AppendQuoted(out, text, true);
  return out;
}

std::string FormatNumber(double value) {
  if (value == 0) return "0";  // also -0, as JavaScript prints it
  // Shortest round-trip digits and the decimal exponent, then JavaScript's layout.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  std::string sign;
  if (sci[0] == '-') {
    sign = "-";
    sci.erase(0, 1);
  }
  size_t e = sci.find('e');
  std::string mantissa = sci.substr(0, e);
  int exponent = std::stoi(sci.substr(e + 1));
  std::string digits;
  for (char c : mantissa)
    if (c != '.') digits += c;
  int k = static_cast<int>(digits.size());
  int n = exponent + 1;  // the decimal point sits after n digits
  std::string out;
  if (k <= n && n <= 21) {
    out = digits + std::string(n - k, '0');
  } else if (0 < n && n <= 21) {
    out = digits.substr(0, n) + "." + digits.substr(n);
  } else if (-6 < n && n <= 0) {
    out = "0." + std::string(-n, '0') + digits;
  } else {
    out = digits.substr(0, 1);
    if (k > 1) out += "." + digits.substr(1);
    out += "e";
    out += (n - 1 >= 0 ? "+" : "-");
    out += std::to_string(std::abs(n - 1));
  }
  return sign + out;
}

const Value* Member(const Value& object, std::string_view name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(name));
  return it == object.end() ? nullptr : &*it;
}

}  // namespace wisp::json
