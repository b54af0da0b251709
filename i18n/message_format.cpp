// Formatting a parsed message, and the questions a message answers about
// itself (its arguments and their cases).
#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "base/ascii.h"
#include "base/civil_date.h"
#include "i18n/message.h"

namespace wisp::i18n {
namespace {

std::atomic<DateFormatter> g_dateFormatter{nullptr};

constexpr uint64_t kBigMarker = 1000000000000000000ULL;  // 10^18: the operands' more-than-18-digits mark

// RFC 3339 with seconds and the numeric zone offset, in the value's own zone.
std::string Rfc3339(const ZonedTime& t) {
  using namespace std::chrono;
  int64_t secs = duration_cast<seconds>(t.at.time_since_epoch()).count();
  if (duration_cast<seconds>(t.at.time_since_epoch()) > t.at.time_since_epoch()) --secs;  // floor for times before 1970
  int64_t local = secs + t.utcOffset.count();
  int64_t days = local >= 0 ? local / 86400 : -((-local + 86399) / 86400);
  int64_t rest = local - days * 86400;
  int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04lld-%02u-%02uT%02lld:%02lld:%02lld", static_cast<long long>(y), m, d,
                static_cast<long long>(rest / 3600), static_cast<long long>(rest / 60 % 60),
                static_cast<long long>(rest % 60));
  std::string out = buf;
  int64_t off = t.utcOffset.count();
  if (off == 0) return out + "Z";
  char sign = off < 0 ? '-' : '+';
  off = off < 0 ? -off : off;
  std::snprintf(buf, sizeof buf, "%c%02lld:%02lld", sign, static_cast<long long>(off / 3600),
                static_cast<long long>(off / 60 % 60));
  return out + buf;
}

std::string FormatTime(std::string_view locale, const ZonedTime& t, std::string_view kind, std::string_view style) {
  if (DateFormatter f = g_dateFormatter.load(std::memory_order_acquire)) return f(locale, t, kind, style);
  return Rfc3339(t);
}

template <class F>
std::string Shortest(F v) {
  char buf[512];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  if (r.ec != std::errc()) return std::string();
  return std::string(buf, r.ptr);
}

bool IsDecimalText(std::string_view t) {
  if (!t.empty() && t.front() == '-') t.remove_prefix(1);
  size_t dot = t.find('.');
  std::string_view ip = t.substr(0, dot);
  auto digits = [](std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  if (!digits(ip)) return false;
  return dot == std::string_view::npos || digits(t.substr(dot + 1));
}

std::string OperandsText(const Operands& o) {
  std::string out = std::to_string(o.I >= kBigMarker ? o.I - kBigMarker : o.I);
  if (o.V > 0) {
    std::string f = std::to_string(o.F >= kBigMarker ? o.F - kBigMarker : o.F);
    if (static_cast<int64_t>(f.size()) < o.V) f.insert(0, static_cast<size_t>(o.V) - f.size(), '0');
    out += "." + f;
  }
  return out;
}

// A numeric value as decimal text. `fromText` tells whether it came as a
// decimal text (or operands), whose own fraction digits are kept.
struct Number {
  std::string text;
  bool fromText = false;
};

std::optional<Number> ToNumber(const Value& v) {
  return std::visit(
      [](const auto& x) -> std::optional<Number> {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, int64_t> || std::is_same_v<T, uint64_t>) {
          return Number{std::to_string(x), false};
        } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
          if (!std::isfinite(x)) return std::nullopt;
          std::string s = Shortest(x);
          if (s.empty()) return std::nullopt;
          return Number{s, false};
        } else if constexpr (std::is_same_v<T, std::string>) {
          std::string t(AsciiTrim(x));
          if (!IsDecimalText(t)) return std::nullopt;
          return Number{t, true};
        } else if constexpr (std::is_same_v<T, Operands>) {
          return Number{OperandsText(x), true};
        } else {
          return std::nullopt;
        }
      },
      v.Get());
}

size_t FractionDigits(std::string_view text) {
  size_t dot = text.find('.');
  return dot == std::string_view::npos ? 0 : text.size() - dot - 1;
}

// Renders a decimal text with a number style.
std::string FormatNumber(std::string_view locale, const Number& n, std::string_view style) {
  NumberStyle o;
  std::vector<std::string_view> tokens;
  if (style.starts_with("::")) {
    std::string_view rest = style.substr(2);
    size_t k = 0;
    while (k < rest.size()) {
      while (k < rest.size() && (rest[k] == ' ' || (rest[k] >= '\t' && rest[k] <= '\r'))) ++k;
      size_t start = k;
      while (k < rest.size() && !(rest[k] == ' ' || (rest[k] >= '\t' && rest[k] <= '\r'))) ++k;
      if (k > start) tokens.push_back(rest.substr(start, k - start));
    }
  } else if (!style.empty()) {
    tokens.push_back(style);
  }
  bool digitsGiven = false;
  for (std::string_view t : tokens) {
    if (t == "integer" || t == "precision-integer") {
      o.integer = o.halfEven = digitsGiven = true;
    } else if (t == "percent") {
      o.percent = o.halfEven = digitsGiven = true;
    } else if (t == "group-off") {
      o.noGrouping = true;
    } else if (t.starts_with("currency/")) {
      digitsGiven = true;  // no currency resolver is installed: the token changes nothing else
    } else if (t.size() > 1 && t[0] == '.' && t.find_first_not_of("0#", 1) == std::string_view::npos) {
      o.minFractionDigits = static_cast<int64_t>(std::count(t.begin(), t.end(), '0'));
      o.maxFractionDigits = static_cast<int64_t>(t.size() - 1);
      digitsGiven = true;
    }
  }
  if (n.fromText && !digitsGiven) {
    int64_t own = static_cast<int64_t>(std::min<size_t>(FractionDigits(n.text), 100));
    o.minFractionDigits = o.maxFractionDigits = own;
  }
  return seam::FormatDecimal(locale, n.text, o);
}

// Subtracts a plural offset from a decimal text.
std::string SubtractOffset(const std::string& text, int64_t offset) {
  if (offset == 0) return text;
  if (text.find('.') == std::string::npos) {
    int64_t v = 0;
    auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec == std::errc() && r.ptr == text.data() + text.size() && v >= INT64_MIN + offset)
      return std::to_string(v - offset);
  }
  double d = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return text;
  char buf[512];
  auto w = std::to_chars(buf, buf + sizeof buf, d - static_cast<double>(offset), std::chars_format::fixed,
                         static_cast<int>(FractionDigits(text)));
  if (w.ec != std::errc()) return text;
  return std::string(buf, w.ptr);
}

// The operands of a number that did not come as text: its fraction rounded
// half-up to at most three digits, trailing zeros dropped.
std::optional<Operands> RoundedOperands(const std::string& text) {
  std::string s = text;
  bool neg = !s.empty() && s.front() == '-';
  if (neg) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  seam::RoundDigits(ip, fp, 3, false);
  while (!fp.empty() && fp.back() == '0') fp.pop_back();
  auto ops = seam::ParseOperands(fp.empty() ? ip : ip + "." + fp);
  if (!ops.ok()) return std::nullopt;
  return *ops;
}

struct PluralContext {
  bool active = false;
  bool numeric = false;
  Number number;      // when numeric
  std::string shown;  // when not numeric: the value's default text
};

class Formatter {
 public:
  Formatter(std::string_view locale, std::string_view pluralLanguage, const ArgMap& args)
      : locale_(locale), plural_(pluralLanguage), args_(args), pseudo_(seam::PseudoFor(locale)) {
    numberLocale_ = pseudo_ ? plural_ : locale_;
  }

  std::string Run(const std::vector<Node>& nodes) {
    std::string out;
    Walk(nodes, PluralContext{}, out);
    return pseudo_ ? pseudo_->Wrap(out) : out;
  }

 private:
  std::string Placeholder(std::string s) { return pseudo_ ? pseudo_->Placeholder(s) : s; }

  std::string ValueString(const Value& v) {
    return std::visit(
        [&](const auto& x) -> std::string {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, std::monostate>) return "";
          else if constexpr (std::is_same_v<T, ZonedTime>) return FormatTime(locale_, x, "datetime", "short");
          else if constexpr (std::is_same_v<T, std::string>) return x;
          else if constexpr (std::is_same_v<T, bool>) return x ? "true" : "false";
          else if constexpr (std::is_same_v<T, Error>) return x.Text();
          else if constexpr (std::is_same_v<T, std::shared_ptr<const Describable>>) return x ? x->String() : "";
          else if constexpr (std::is_same_v<T, Value::Other>) return x.text;
          else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
            // NaN and infinities are no numbers: their default textual form.
            if (std::isnan(x)) return "nan";
            if (std::isinf(x)) return x < 0 ? "-inf" : "inf";
            return FormatNumber(numberLocale_, *ToNumber(v), "");
          } else {
            auto n = ToNumber(v);
            return n ? FormatNumber(numberLocale_, *n, "") : "";
          }
        },
        v.Get());
  }

  // The text a select argument compares with its case keys.
  std::string SelectKey(const Value& v) {
    if (const auto* b = std::get_if<bool>(&v.Get())) return *b ? "true" : "false";
    if (const auto* s = std::get_if<std::string>(&v.Get())) return *s;
    if (auto n = ToNumber(v)) return n->text;
    return ValueString(v);
  }

  void Walk(const std::vector<Node>& nodes, const PluralContext& ctx, std::string& out) {
    for (const Node& n : nodes) {
      switch (n.kind) {
        case NodeKind::kText:
          out += pseudo_ ? pseudo_->Text(n.text) : n.text;
          break;
        case NodeKind::kPound:
          if (!ctx.active) out += '#';
          else out += Placeholder(ctx.numeric ? FormatNumber(numberLocale_, ctx.number, "") : ctx.shown);
          break;
        default:
          Argument(n, ctx, out);
      }
    }
  }

  void Argument(const Node& n, const PluralContext& ctx, std::string& out) {
    auto it = args_.find(n.text);
    if (it == args_.end()) {
      out += "{" + n.text + "}";
      return;
    }
    const Value& v = it->second;
    switch (n.kind) {
      case NodeKind::kArg:
        out += Placeholder(ValueString(v));
        return;
      case NodeKind::kNumber: {
        auto num = ToNumber(v);
        out += Placeholder(num ? FormatNumber(numberLocale_, *num, n.style) : ValueString(v));
        return;
      }
      case NodeKind::kDate:
      case NodeKind::kTime:
        if (const auto* t = std::get_if<ZonedTime>(&v.Get()))
          out += Placeholder(FormatTime(locale_, *t, n.kind == NodeKind::kDate ? "date" : "time", n.style));
        else
          out += Placeholder(ValueString(v));
        return;
      case NodeKind::kPlural:
      case NodeKind::kSelectOrdinal:
        Plural(n, v, out);
        return;
      case NodeKind::kSelect: {
        std::string key = SelectKey(v);
        const MsgCase* chosen = nullptr;
        for (const MsgCase& c : n.cases)
          if (c.key == key) { chosen = &c; break; }
        if (!chosen) chosen = Other(n);
        if (chosen) Walk(chosen->nodes, ctx, out);
        return;
      }
      default:
        return;
    }
  }

  static const MsgCase* Other(const Node& n) {
    for (const MsgCase& c : n.cases)
      if (c.key == "other") return &c;
    return nullptr;
  }

  void Plural(const Node& n, const Value& v, std::string& out) {
    auto num = ToNumber(v);
    if (!num) {
      PluralContext ctx{true, false, {}, ValueString(v)};
      if (const MsgCase* c = Other(n)) Walk(c->nodes, ctx, out);
      return;
    }
    const MsgCase* chosen = nullptr;
    if (num->text.front() != '-') {
      if (auto ops = seam::ParseOperands(num->text); ops.ok()) {
        for (const MsgCase& c : n.cases) {
          if (c.exact && c.exact->I == ops->I && c.exact->T == ops->T && c.exact->W == ops->W) {
            chosen = &c;
            break;
          }
        }
      }
    }
    Number reduced{SubtractOffset(num->text, n.offset), num->fromText};
    if (!chosen) {
      std::optional<Operands> ops;
      if (reduced.fromText) {
        if (auto r = seam::ParseOperands(reduced.text); r.ok()) ops = *r;
      } else {
        ops = RoundedOperands(reduced.text);
      }
      int cat = 5;
      if (ops)
        cat = n.kind == NodeKind::kPlural ? seam::PluralCategory(plural_, *ops) : seam::OrdinalCategory(plural_, *ops);
      static constexpr std::string_view kNames[] = {"zero", "one", "two", "few", "many", "other"};
      std::string_view want = cat >= 0 && cat <= 5 ? kNames[cat] : "other";
      for (const MsgCase& c : n.cases)
        if (c.key == want) { chosen = &c; break; }
      if (!chosen) chosen = Other(n);
    }
    if (chosen) Walk(chosen->nodes, PluralContext{true, true, reduced, {}}, out);
  }

  std::string locale_;
  std::string plural_;
  std::string numberLocale_;
  const ArgMap& args_;
  std::unique_ptr<PseudoMethod> pseudo_;
};

void CollectArgs(const std::vector<Node>& nodes, std::vector<Arg>& out) {
  static constexpr std::string_view kKinds[] = {"", "", "", "number", "date", "time", "plural", "selectordinal", "select"};
  for (const Node& n : nodes) {
    if (n.kind == NodeKind::kText || n.kind == NodeKind::kPound) continue;
    std::string_view kind = kKinds[static_cast<size_t>(n.kind)];
    auto it = std::find_if(out.begin(), out.end(), [&](const Arg& a) { return a.Name == n.text; });
    if (it == out.end()) out.push_back(Arg{n.text, std::string(kind)});
    else if (it->Kind.empty()) it->Kind = std::string(kind);
    for (const MsgCase& c : n.cases) CollectArgs(c.nodes, out);
  }
}

void CollectCases(const std::vector<Node>& nodes, std::string_view name, std::vector<std::string>& out) {
  for (const Node& n : nodes) {
    bool choice = n.kind == NodeKind::kPlural || n.kind == NodeKind::kSelectOrdinal || n.kind == NodeKind::kSelect;
    for (const MsgCase& c : n.cases) {
      if (choice && n.text == name && std::find(out.begin(), out.end(), c.key) == out.end()) out.push_back(c.key);
      CollectCases(c.nodes, name, out);
    }
  }
}

}  // namespace

void SetDateFormatter(DateFormatter f) { g_dateFormatter.store(f, std::memory_order_release); }

std::vector<Arg> Message::Args() const {
  std::vector<Arg> out;
  CollectArgs(nodes_, out);
  return out;
}

std::vector<std::string> Message::Cases(std::string_view name) const {
  std::vector<std::string> out;
  CollectCases(nodes_, name, out);
  return out;
}

std::string Message::Format(std::string_view locale, const ArgMap& args) const {
  return FormatWith(locale, seam::IsPseudo(locale) ? "en" : locale, args);
}

std::string Message::FormatWith(std::string_view locale, std::string_view pluralLanguage, const ArgMap& args) const {
  return Formatter(locale, pluralLanguage, args).Run(nodes_);
}

}  // namespace wisp::i18n
