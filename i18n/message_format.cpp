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
#include "i18n/number.h"
#include "i18n/pseudo.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

std::atomic<DateFormatter> g_dateFormatter{nullptr};

// What a formatting needs to know about its locale, worked out once per
// distinct (locale, plural language) pair: which pseudo transformation
// applies, the plural rule families, and the number formatter with default
// options. Normalizing a tag and finding a cached number formatter each cost
// more than the rest of formatting a short message.
enum class PseudoKind : uint8_t { kNone, kAccents, kBidi };

struct LocaleRecord {
  std::string locale;
  std::string plural;
  bool derived = false;  // plural language follows from the locale (Format, not FormatWith)
  PseudoKind pseudo = PseudoKind::kNone;
  int cardinal = 0;
  int ordinal = 0;
  std::shared_ptr<const NumberFormatter> number;  // the number locale's, default options
};

LocaleRecord MakeRecord(std::string_view locale, std::string_view plural, bool derived) {
  LocaleRecord r;
  r.locale = std::string(locale);
  r.plural = std::string(plural);
  r.derived = derived;
  std::unique_ptr<PseudoMethod> pseudo = PseudoFor(locale);
  if (pseudo) r.pseudo = dynamic_cast<Bidi*>(pseudo.get()) ? PseudoKind::kBidi : PseudoKind::kAccents;
  if (derived) plural = pseudo ? std::string_view("en") : locale;
  r.cardinal = CardinalFamily(plural);
  r.ordinal = OrdinalFamily(plural);
  r.number = NewNumberFormatter(pseudo ? plural : locale);
  return r;
}

// The records live in a fixed open-addressed table of pointers that readers
// load without a lock; a new record is published with one compare-and-swap
// into an empty slot. Records are never freed or replaced, so a reader can
// never see one go away; the table fills once (the first 256 distinct pairs,
// like Normalize's cache) and later pairs are worked out on each call.
constexpr size_t kRecordSlots = 512;
constexpr int kRecordLimit = 256;
std::atomic<const LocaleRecord*> g_records[kRecordSlots];
std::atomic<int> g_recordCount{0};

size_t RecordHash(std::string_view locale, std::string_view plural, bool derived) {
  size_t h = std::hash<std::string_view>()(locale);
  if (!derived) h = h * 31 + std::hash<std::string_view>()(plural) + 1;
  return h;
}

bool Matches(const LocaleRecord& r, std::string_view locale, std::string_view plural, bool derived) {
  return r.derived == derived && r.locale == locale && (derived || r.plural == plural);
}

// The record of the pair: a cached one, or one made into `scratch`.
const LocaleRecord& RecordFor(std::string_view locale, std::string_view plural, bool derived,
                              LocaleRecord& scratch) {
  // A thread nearly always formats for the locale it formatted for last;
  // that check costs a short compare instead of hashing the text.
  thread_local const LocaleRecord* last = nullptr;
  if (last && Matches(*last, locale, plural, derived)) return *last;
  size_t start = RecordHash(locale, plural, derived) % kRecordSlots;
  for (size_t i = 0; i < kRecordSlots; ++i) {
    const LocaleRecord* r = g_records[(start + i) % kRecordSlots].load(std::memory_order_acquire);
    if (!r) break;
    if (Matches(*r, locale, plural, derived)) return *(last = r);
  }
  scratch = MakeRecord(locale, plural, derived);
  if (g_recordCount.load(std::memory_order_relaxed) >= kRecordLimit ||
      g_recordCount.fetch_add(1, std::memory_order_relaxed) >= kRecordLimit) {
    return scratch;
  }
  auto made = std::make_unique<const LocaleRecord>(scratch);
  for (size_t i = 0; i < kRecordSlots; ++i) {
    std::atomic<const LocaleRecord*>& slot = g_records[(start + i) % kRecordSlots];
    const LocaleRecord* expected = nullptr;
    if (slot.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *(last = made.release());
    // Another thread published the same pair first: use theirs.
    if (Matches(*expected, locale, plural, derived)) return *(last = expected);
  }
  return scratch;  // unreachable: the table has twice the slots the limit allows
}

std::unique_ptr<PseudoMethod> MakePseudo(PseudoKind kind) {
  switch (kind) {
    case PseudoKind::kAccents: return std::make_unique<Accents>();
    case PseudoKind::kBidi: return std::make_unique<Bidi>();
    default: return nullptr;
  }
}

// Integers below this many digits have exact plural operands (longer ones
// carry kLongDigitsMark) and take the direct route.
constexpr uint64_t kDirectIntegerLimit = 1'000'000'000'000'000'000ULL;

// The value as a signed integer the direct route can take, if it is one.
std::optional<int64_t> DirectInteger(const Value& v) {
  if (const auto* i = std::get_if<int64_t>(&v.Get())) {
    if (*i > -static_cast<int64_t>(kDirectIntegerLimit) && *i < static_cast<int64_t>(kDirectIntegerLimit)) return *i;
  } else if (const auto* u = std::get_if<uint64_t>(&v.Get())) {
    if (*u < kDirectIntegerLimit) return static_cast<int64_t>(*u);
  }
  return std::nullopt;
}

uint64_t Magnitude(int64_t v) { return v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v); }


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
  std::string out = std::to_string(o.I >= kLongDigitsMark ? o.I - kLongDigitsMark : o.I);
  if (o.V > 0) {
    std::string f = std::to_string(o.F >= kLongDigitsMark ? o.F - kLongDigitsMark : o.F);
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
  NumberOptions o;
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
      o.Integer = o.HalfEven = digitsGiven = true;
    } else if (t == "percent") {
      o.Percent = o.HalfEven = digitsGiven = true;
    } else if (t == "group-off") {
      o.NoGrouping = true;
    } else if (t.starts_with("currency/")) {
      digitsGiven = true;  // no currency resolver is installed: the token changes nothing else
    } else if (t.size() > 1 && t[0] == '.' && t.find_first_not_of("0#", 1) == std::string_view::npos) {
      o.MinFractionDigits = static_cast<int64_t>(std::count(t.begin(), t.end(), '0'));
      o.MaxFractionDigits = static_cast<int64_t>(t.size() - 1);
      digitsGiven = true;
    }
  }
  if (n.fromText && !digitsGiven) {
    int64_t own = static_cast<int64_t>(std::min<size_t>(FractionDigits(n.text), 100));
    o.MinFractionDigits = o.MaxFractionDigits = own;
  }
  auto text = NewNumberFormatter(locale, o)->FormatDecimal(n.text);
  return text.ok() ? *text : n.text;
}

// Subtracts a plural offset from a decimal text.
std::string SubtractOffsetFloating(const std::string& text, int64_t offset) {
  double d = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), d);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return text;
  char buf[512];
  auto w = std::to_chars(buf, buf + sizeof buf, d - static_cast<double>(offset));
  if (w.ec != std::errc()) return text;
  return std::string(buf, w.ptr);
}

// Subtracts two magnitudes written as digit strings of the same length, the
// first not smaller than the second.
std::string SubtractDigits(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int borrow = 0;
  for (size_t i = a.size(); i-- > 0;) {
    int d = (a[i] - '0') - (b[i] - '0') - borrow;
    borrow = d < 0;
    out[i] = static_cast<char>('0' + (d < 0 ? d + 10 : d));
  }
  return out;
}

std::string AddDigits(const std::string& a, const std::string& b) {
  std::string out(a.size(), '0');
  int carry = 0;
  for (size_t i = a.size(); i-- > 0;) {
    int d = (a[i] - '0') + (b[i] - '0') + carry;
    carry = d >= 10;
    out[i] = static_cast<char>('0' + d % 10);
  }
  return carry ? "1" + out : out;
}

// The value of a plain decimal text ("-12.50") minus an integer offset, worked
// digit by digit so that neither a value past 2^53 nor one past int64 loses
// precision, and the text keeps its fraction digits ("3.50" - 1 is "2.50").
// A text with an exponent is worked in floating point; a word is returned
// unchanged.
std::string SubtractOffset(const std::string& text, int64_t offset) {
  if (offset == 0) return text;
  bool neg = !text.empty() && text.front() == '-';
  std::string_view body(text);
  if (neg) body.remove_prefix(1);
  size_t dot = body.find('.');
  std::string_view ip = body.substr(0, dot), fp = dot == std::string_view::npos ? "" : body.substr(dot + 1);
  bool plain = !ip.empty() && (dot == std::string_view::npos || !fp.empty());
  for (char c : ip) plain = plain && c >= '0' && c <= '9';
  for (char c : fp) plain = plain && c >= '0' && c <= '9';
  if (!plain) return SubtractOffsetFloating(text, offset);

  // Both as fixed-point digit strings with the text's fraction length.
  uint64_t mag = offset < 0 ? 0 - static_cast<uint64_t>(offset) : static_cast<uint64_t>(offset);
  std::string a = std::string(ip) + std::string(fp);
  std::string b = std::to_string(mag) + std::string(fp.size(), '0');
  size_t width = std::max(a.size(), b.size());
  a.insert(0, width - a.size(), '0');
  b.insert(0, width - b.size(), '0');

  // text - offset = sign(text)·|a| - sign(offset)·|b|.
  bool bNeg = offset > 0;  // the sign of -offset
  bool resultNeg;
  std::string digits;
  if (neg == bNeg) {
    digits = AddDigits(a, b);
    resultNeg = neg;
  } else if (a >= b) {
    digits = SubtractDigits(a, b);
    resultNeg = neg;
  } else {
    digits = SubtractDigits(b, a);
    resultNeg = bNeg;
  }
  std::string whole = digits.substr(0, digits.size() - fp.size());
  std::string frac = digits.substr(digits.size() - fp.size());
  size_t nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? "0" : whole.substr(nz);
  bool zero = whole == "0" && frac.find_first_not_of('0') == std::string::npos;
  std::string out = resultNeg && !zero ? "-" : "";
  out += whole;
  if (!frac.empty()) out += "." + frac;
  return out;
}

// The operands of a number that did not come as text: its fraction rounded
// half-up to at most three digits, trailing zeros dropped.
std::optional<Operands> RoundedOperands(const std::string& text) {
  std::string s = text;
  bool neg = !s.empty() && s.front() == '-';
  if (neg) s.erase(0, 1);
  size_t dot = s.find('.');
  std::string ip = s.substr(0, dot), fp = dot == std::string::npos ? "" : s.substr(dot + 1);
  RoundDigits(ip, fp, 3, false);
  while (!fp.empty() && fp.back() == '0') fp.pop_back();
  auto ops = ParseOperands(fp.empty() ? ip : ip + "." + fp);
  if (!ops.ok()) return std::nullopt;
  return *ops;
}

struct PluralContext {
  bool active = false;
  bool numeric = false;
  Number number;      // when numeric and not integral
  std::string shown;  // when not numeric: the value's default text
  bool integral = false;
  int64_t integer = 0;  // when integral: the value less the offset
};

class Formatter {
 public:
  Formatter(std::string_view locale, const LocaleRecord& record, const ArgMap& args)
      : locale_(locale), record_(record), args_(args), pseudo_(MakePseudo(record.pseudo)) {
    std::string_view plural = record.derived ? (pseudo_ ? std::string_view("en") : locale) : record.plural;
    numberLocale_ = pseudo_ ? plural : locale_;
  }

  std::string Run(const std::vector<Node>& nodes) {
    std::string out;
    out.reserve(64);
    Walk(nodes, PluralContext{}, out);
    return pseudo_ ? pseudo_->Wrap(out) : out;
  }

 private:
  // An integer with default options, as a placeholder.
  void AppendInteger(int64_t v, std::string& out) {
    if (!pseudo_) {
      record_.number->AppendInteger(out, v < 0, Magnitude(v));
      return;
    }
    std::string text;
    record_.number->AppendInteger(text, v < 0, Magnitude(v));
    out += pseudo_->Placeholder(text);
  }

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
          else if (ctx.integral) AppendInteger(ctx.integer, out);
          else out += Placeholder(ctx.numeric ? FormatNumber(numberLocale_, ctx.number, "") : ctx.shown);
          break;
        default:
          Argument(n, ctx, out);
      }
    }
  }

  // The argument's value, or null. Messages take a handful of arguments: a
  // scan compares a few short names, cheaper than hashing the name.
  const Value* Find(const std::string& name) const {
    if (args_.size() <= 4) {
      for (const auto& [key, value] : args_)
        if (key == name) return &value;
      return nullptr;
    }
    auto it = args_.find(name);
    return it == args_.end() ? nullptr : &it->second;
  }

  void Argument(const Node& n, const PluralContext& ctx, std::string& out) {
    const Value* found = Find(n.text);
    if (!found) {
      out += "{" + n.text + "}";
      return;
    }
    const Value& v = *found;
    switch (n.kind) {
      case NodeKind::kArg:
        if (auto i = DirectInteger(v)) return AppendInteger(*i, out);
        out += Placeholder(ValueString(v));
        return;
      case NodeKind::kNumber: {
        if (n.style.empty()) {
          if (auto i = DirectInteger(v)) return AppendInteger(*i, out);
        }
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
        Choice(n, v, out);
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

  // The plural case for exact integer operands, first "=" keys then the rule.
  const MsgCase* ChooseInteger(const Node& n, int64_t v, int64_t reduced) {
    if (v >= 0) {
      for (const MsgCase& c : n.cases)
        if (c.exact && c.exact->I == static_cast<uint64_t>(v) && c.exact->T == 0 && c.exact->W == 0) return &c;
    }
    Operands ops;
    ops.I = Magnitude(reduced);
    Plural cat = n.kind == NodeKind::kPlural ? CardinalRule(record_.cardinal, ops) : OrdinalRule(record_.ordinal, ops);
    std::string_view want = PluralName(cat);
    for (const MsgCase& c : n.cases)
      if (c.key == want) return &c;
    return Other(n);
  }

  void Choice(const Node& n, const Value& v, std::string& out) {
    if (auto i = DirectInteger(v)) {
      int64_t reduced = 0;
      if (!__builtin_sub_overflow(*i, n.offset, &reduced) && Magnitude(reduced) < kDirectIntegerLimit) {
        PluralContext ctx;
        ctx.active = ctx.numeric = ctx.integral = true;
        ctx.integer = reduced;
        if (const MsgCase* c = ChooseInteger(n, *i, reduced)) Walk(c->nodes, ctx, out);
        return;
      }
    }
    auto num = ToNumber(v);
    if (!num) {
      PluralContext ctx{true, false, {}, ValueString(v)};
      if (const MsgCase* c = Other(n)) Walk(c->nodes, ctx, out);
      return;
    }
    const MsgCase* chosen = nullptr;
    if (num->text.front() != '-') {
      if (auto ops = ParseOperands(num->text); ops.ok()) {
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
        if (auto r = ParseOperands(reduced.text); r.ok()) ops = *r;
      } else {
        ops = RoundedOperands(reduced.text);
      }
      Plural cat = Plural::kOther;
      if (ops) cat = n.kind == NodeKind::kPlural ? CardinalRule(record_.cardinal, *ops) : OrdinalRule(record_.ordinal, *ops);
      std::string_view want = PluralName(cat);
      for (const MsgCase& c : n.cases)
        if (c.key == want) { chosen = &c; break; }
      if (!chosen) chosen = Other(n);
    }
    if (chosen) Walk(chosen->nodes, PluralContext{true, true, reduced, {}}, out);
  }

  std::string_view locale_;
  const LocaleRecord& record_;
  std::string_view numberLocale_;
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
  // The locale's record answers both questions at once: the transformation,
  // and whether plural rules come from "en" because the locale is a pseudo one.
  LocaleRecord scratch;
  return Formatter(locale, RecordFor(locale, {}, true, scratch), args).Run(nodes_);
}

std::string Message::FormatWith(std::string_view locale, std::string_view pluralLanguage, const ArgMap& args) const {
  LocaleRecord scratch;
  return Formatter(locale, RecordFor(locale, pluralLanguage, false, scratch), args).Run(nodes_);
}

}  // namespace wisp::i18n
