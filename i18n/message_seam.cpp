// Interim bodies of the seam, good for English and the two pseudo locales,
// until the tag, plural and number layers are linked in behind it.
#include "i18n/message_seam.h"

#include <algorithm>

#include "base/error.h"
#include "base/quote.h"
#include "base/utf.h"
#include "i18n/tag.h"

namespace wisp::i18n::seam {
namespace {

// Empty strings are not digit strings, so "1." (empty fraction) and "1e" (empty exponent) fail
// ParseOperands.
bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The last 18 digits plus 10^18 for longer strings, as plural operands keep them.
uint64_t DigitsValue(std::string_view d) {
  // A 20-digit "12345678901234567890" keeps "345678901234567890" and adds 10^18, giving
  // 1,345,678,901,234,567,890; up to 18 digits are read exactly.
  bool big = d.size() > 18;
  if (big) d = d.substr(d.size() - 18);
  uint64_t v = 0;
  for (char c : d) v = v * 10 + static_cast<uint64_t>(c - '0');
  return big ? v + 1000000000000000000ULL : v;
}

}  // namespace

// Works on digit strings, never on floating point: the sign is dropped, an exponent after c or e
// (at most 100) moves fraction digits into the integer part, and leading integer zeros are
// removed. Example "1.50": I=1, V=2, W=1, F=50, T=5, C=0.
Result<Operands> ParseOperands(std::string_view text) {
  std::string_view s = text;
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\n' || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\n' || s.back() == '\r')) s.remove_suffix(1);
  if (!s.empty() && s.front() == '-') s.remove_prefix(1);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  auto bad = [&] { return Error("i18n: " + GoQuote(text) + " is not a decimal number", ErrKind::kInvalid); };
  int64_t exp = 0;
  size_t e = s.find_first_of("ceCE");
  if (e != std::string_view::npos) {
    std::string_view x = s.substr(e + 1);
    if (!AllDigits(x) || x.size() > 3) return bad();
    exp = std::stoll(std::string(x));
    if (exp > 100) return bad();
    s = s.substr(0, e);
  }
  std::string_view ip = s, fp;
  if (size_t dot = s.find('.'); dot != std::string_view::npos) {
    ip = s.substr(0, dot);
    fp = s.substr(dot + 1);
    if (!AllDigits(fp)) return bad();
  }
  if (!AllDigits(ip)) return bad();
  std::string i(ip), f(fp);
  if (exp > 0) {
    // Shifting pads with zeros when the fraction is shorter than the exponent: "1.5c3" gives
    // integer "1500", an empty fraction and C=3.
    std::string moved = f.substr(0, std::min<size_t>(f.size(), static_cast<size_t>(exp)));
    moved.resize(static_cast<size_t>(exp), '0');
    i += moved;
    f = f.size() > static_cast<size_t>(exp) ? f.substr(static_cast<size_t>(exp)) : "";
  }
  size_t nz = i.find_first_not_of('0');
  i = nz == std::string::npos ? "0" : i.substr(nz);
  std::string t = f;
  while (!t.empty() && t.back() == '0') t.pop_back();
  Operands o;
  o.I = DigitsValue(i);
  o.V = static_cast<int64_t>(f.size());
  o.W = static_cast<int64_t>(t.size());
  o.F = f.empty() ? 0 : DigitsValue(f);
  o.T = t.empty() ? 0 : DigitsValue(t);
  o.C = exp;
  return o;
}

// The same rule for every language here: "one" (1) only for integer 1 with no visible fraction, so
// "1.0" falls into "other" (5).
int PluralCategory(std::string_view, const Operands& o) { return o.I == 1 && o.V == 0 ? 1 : 5; }

// Ordinals from the last two digits: 1 and 21 are "one", 2 is "two", 3 and 23 are "few"; 11, 12,
// 13 and any visible fraction are "other".
int OrdinalCategory(std::string_view, const Operands& o) {
  if (o.V != 0) return 5;
  uint64_t m10 = o.I % 10, m100 = o.I % 100;
  if (m10 == 1 && m100 != 11) return 1;
  if (m10 == 2 && m100 != 12) return 2;
  if (m10 == 3 && m100 != 13) return 3;
  return 5;
}

// Rounds half up, or with halfEven an exact half goes to the even neighbour. Carries run through
// the joined digits and may add a leading digit: "9.99" to 1 place gives "10.0"; "2.345" to 2
// gives "2.35"; "2.5" to 0 with halfEven gives "2".
void RoundDigits(std::string& integer, std::string& fraction, int64_t places, bool halfEven) {
  if (places < 0) places = 0;
  size_t p = static_cast<size_t>(places);
  if (fraction.size() <= p) return;
  char first = fraction[p];
  bool up = first > '5';
  if (first == '5') {
    bool restZero = fraction.find_first_not_of('0', p + 1) == std::string::npos;
    if (!halfEven || !restZero) {
      up = true;
    } else {
      // With no fraction places kept, evenness is judged on the last integer digit.
      char last = p > 0 ? fraction[p - 1] : (integer.empty() ? '0' : integer.back());
      up = (last - '0') % 2 == 1;
    }
  }
  fraction.resize(p);
  if (!up) return;
  std::string all = integer + fraction;
  size_t k = all.size();
  while (k > 0) {
    if (all[k - 1] == '9') { all[k - 1] = '0'; --k; continue; }
    ++all[k - 1];
    break;
  }
  if (k == 0) all.insert(all.begin(), '1');
  integer = all.substr(0, all.size() - p);
  fraction = all.substr(all.size() - p);
}

// One fixed format whatever the locale: percent moves two fraction digits into the integer part
// first, integer style forces zero places with half-even rounding, and the default maximum is 3
// places (0 for percent). 0.256 percent becomes "025"."6", rounds to "26", and prints "26%".
// Trailing zeros are trimmed down to the minimum; integers of 4 or more digits get comma groups of
// three.
std::string FormatDecimal(std::string_view, std::string_view text, const NumberStyle& style) {
  bool neg = !text.empty() && text.front() == '-';
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) text.remove_prefix(1);
  std::string i(text.substr(0, text.find('.'))), f;
  if (size_t dot = text.find('.'); dot != std::string_view::npos) f = std::string(text.substr(dot + 1));
  if (style.percent) {
    std::string two = f.substr(0, std::min<size_t>(2, f.size()));
    two.resize(2, '0');
    i += two;
    f = f.size() > 2 ? f.substr(2) : "";
  }
  size_t nz = i.find_first_not_of('0');
  i = nz == std::string::npos ? "0" : i.substr(nz);
  int64_t min = std::max<int64_t>(0, style.minFractionDigits), max = style.maxFractionDigits;
  if (style.integer) min = max = 0;
  else if (max <= 0) max = style.percent ? 0 : 3;
  max = std::max(max, min);
  RoundDigits(i, f, max, style.halfEven || style.integer);
  while (static_cast<int64_t>(f.size()) > min && !f.empty() && f.back() == '0') f.pop_back();
  while (static_cast<int64_t>(f.size()) < min) f += '0';
  std::string out = neg ? "-" : "";
  if (!style.noGrouping && i.size() >= 4) {
    size_t lead = i.size() % 3 == 0 ? 3 : i.size() % 3;
    out += i.substr(0, lead);
    for (size_t k = lead; k < i.size(); k += 3) out += "," + i.substr(k, 3);
  } else {
    out += i;
  }
  if (!f.empty()) out += "." + f;
  if (style.percent) out += "%";
  return out;
}

// A single-character subtag is a dash followed by one character and then a dash or the end;
// everything from that dash on is dropped.
std::string CutExtensions(std::string_view tag) {
  for (size_t k = 0; k < tag.size(); ++k) {
    if (tag[k] != '-') continue;
    if (k + 2 == tag.size() || (k + 2 < tag.size() && tag[k + 2] == '-')) return std::string(tag.substr(0, k));
  }
  return std::string(tag);
}

// Fallback order from the full tag down, removing the last subtag each time, at most 8 entries:
// "zh-Hant-TW" gives zh-Hant-TW, zh-Hant, zh.
std::vector<std::string> Chain(std::string_view tag) {
  std::vector<std::string> out;
  std::string t = CutExtensions(Normalize(tag));
  while (!t.empty() && out.size() < 8) {
    out.push_back(t);
    size_t dash = t.rfind('-');
    t = dash == std::string::npos ? "" : t.substr(0, dash);
  }
  return out;
}

// Prefers an entry that normalizes to the whole cut tag, then one equal to its first subtag alone,
// so "en-GB" against {"en"} yields "en"; the entry is returned as written.
std::string Match(std::string_view tag, const std::vector<std::string>& supported) {
  std::string t = CutExtensions(Normalize(tag));
  if (t.empty()) return "";
  std::string lang = t.substr(0, t.find('-'));
  for (const auto& s : supported)
    if (Normalize(s) == t) return s;
  for (const auto& s : supported)
    if (Normalize(s) == lang) return s;
  return "";
}

bool IsPseudo(std::string_view tag) {
  std::string t = CutExtensions(Normalize(tag));
  return t == "en-XA" || t == "ar-XB";
}

namespace {

// Maps ASCII letters to accented look-alikes through the two tables, counts code points of literal
// text, then brackets the finished message padded with number words; argument values pass through
// untouched.
class Accents final : public PseudoMethod {
 public:
  std::string Placeholder(std::string_view s) override { return std::string(s); }
  std::string Text(std::string_view s) override {
    static constexpr std::u32string_view kLower = U"åƀçðéƒĝĥîĵķļɱñöþǫŕšţûṽŵẋýž";
    static constexpr std::u32string_view kUpper = U"ÅƁÇÐÉƑĜĤÎĴĶĻṀÑÖÞǪŔŠŢÛṼŴẊÝŽ";
    std::string out;
    size_t pos = 0;
    while (pos < s.size()) {
      char32_t c = DecodeUTF8(s, &pos);
      if (c >= 'a' && c <= 'z') c = kLower[c - 'a'];
      else if (c >= 'A' && c <= 'Z') c = kUpper[c - 'A'];
      AppendUTF8(out, c);
      // length_ adds up over every Text call on this instance, which is why one instance must
      // serve only one formatting call.
      ++length_;
    }
    return out;
  }
  std::string Wrap(std::string_view s) override {
    static constexpr const char* kWords[] = {"one", "two", "three", "four", "five", "six", "seven",
                                             "eight", "nine", "ten", "eleven", "twelve", "thirteen", "fourteen",
                                             "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty"};
    std::string out = "[" + std::string(s);
    // need = ceil(2·length/5): "Cut" gives need 2, so one word " one" (4 bytes counted) suffices,
    // giving "[Çûţ one]"; empty text needs none, giving "[]". Words restart after the twentieth.
    int64_t need = (2 * length_ + 4) / 5, have = 0;
    for (size_t w = 0; have < need; w = (w + 1) % 20) {
      out += ' ';
      out += kWords[w];
      have += static_cast<int64_t>(std::string_view(kWords[w]).size()) + 1;
    }
    return out + "]";
  }

 private:
  int64_t length_ = 0;
};

// A wider set than the parser's Pattern_White_Space, including no-break spaces, so these also
// split words in Bidi::Text.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Each run of non-white-space characters in literal text is enclosed in the marks shown and white
// space is copied between runs; a value gets one mark on each side, and Wrap leaves the finished
// message as it is.
class Bidi final : public PseudoMethod {
 public:
  std::string Placeholder(std::string_view s) override { return "\u200F" + std::string(s) + "\u200F"; }
  std::string Text(std::string_view s) override {
    std::string out, word;
    auto flush = [&] {
      if (word.empty()) return;
      out += "\u200F\u202E" + word + "\u202C\u200F";
      word.clear();
    };
    size_t pos = 0;
    while (pos < s.size()) {
      size_t start = pos;
      char32_t c = DecodeUTF8(s, &pos);
      if (IsWhiteSpace(c)) {
        flush();
        out.append(s.substr(start, pos - start));
      } else {
        word.append(s.substr(start, pos - start));
      }
    }
    flush();
    return out;
  }
  std::string Wrap(std::string_view s) override { return std::string(s); }
};

}  // namespace

// Returns null for any tag that is not one of the two pseudo locales after normalizing and cutting
// extensions, so callers must check before use.
std::unique_ptr<PseudoMethod> PseudoFor(std::string_view locale) {
  std::string t = CutExtensions(Normalize(locale));
  if (t == "en-XA") return std::make_unique<Accents>();
  if (t == "ar-XB") return std::make_unique<Bidi>();
  return nullptr;
}

}  // namespace wisp::i18n::seam
