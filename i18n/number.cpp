/*
 * Formats numbers for a locale. A locale string becomes a cached LocaleKey that holds a table
 * index, region and the honoured -u- keywords. That index selects a LocaleData entry, built once
 * on demand from the generated tables through the parent chain. NewNumberFormatter combines the
 * key, one of the entry's number systems and the options into a cached NumberFormatter. Formatting
 * turns every input into decimal text, splits it into sign, integer and fraction, rounds, pads and
 * groups it, maps the digits, and wraps the result in the pattern's affixes according to the sign
 * display. Both caches are process-wide, guarded by shared mutexes and emptied wholesale at their
 * limits; locale data, once built, is never freed.
 */
#include "i18n/number.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <limits>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/quote.h"
#include "i18n/number_data.h"
#include "i18n/supported_locales.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

// Index 0 is the root entry, and entry k (k ≥ 1) is kSupportedLocales[k-1]. The assertion keeps
// the parent table one entry longer than the locale list.
constexpr int kTableSize = static_cast<int>(data::kLocaleParents.size());
static_assert(kTableSize == static_cast<int>(data::kSupportedLocales.size()) + 1);

// ---- Locale keys ----

// The table index of `tag`, or 0 when it is not a supported locale.
int TableIndex(std::string_view tag) {
  // lower_bound needs kSupportedLocales sorted; the equality check rejects the neighbour it lands
  // on for an unlisted tag.
  auto it = std::lower_bound(data::kSupportedLocales.begin(), data::kSupportedLocales.end(), tag);
  if (it == data::kSupportedLocales.end() || *it != tag) return 0;
  return static_cast<int>(it - data::kSupportedLocales.begin()) + 1;
}

// Reads the -u- keywords the formatter honours. Adjacent subtag pairs are
// looked at one by one, so a keyword is found wherever it sits in the list.
void ReadUnicodeKeywords(const LanguageTag& tag, LocaleKey& key) {
  static constexpr std::string_view kDays[] = {"sun", "mon", "tue", "wed", "thu", "fri", "sat"};
  for (const Extension& ext : tag.extensions) {
    if (ext.singleton != 'u') continue;
    // The bound stops at the last full pair, so a lone trailing subtag is never read as a key.
    for (size_t i = 0; i + 1 < ext.subtags.size(); ++i) {
      std::string_view k = ext.subtags[i], v = ext.subtags[i + 1];
      // An unknown weekday value leaves firstDay as it was.
      if (k == "fw") {
        for (int d = 0; d < 7; ++d)
          if (v == kDays[d]) key.firstDay = d;
      } else if (k == "hc") {
        // The values map to the pattern letters H, k, K and h; any other value is ignored.
        if (v == "h23") key.hourCycle = 'H';
        else if (v == "h24") key.hourCycle = 'k';
        else if (v == "h11") key.hourCycle = 'K';
        else if (v == "h12") key.hourCycle = 'h';
      } else if (k == "nu") {
        // Every nu keyword assigns latn, so the last one wins and any value other than "latn"
        // clears it.
        key.latn = v == "latn";
      }
    }
  }
}

// Builds a tag with only language, script and region set, for likely-subtag queries and table
// lookups.
LanguageTag BaseTag(std::string_view language, std::string_view script, std::string_view region) {
  LanguageTag tag;
  tag.language = language;
  tag.script = script;
  tag.region = region;
  return tag;
}

// Keywords are read before the extensions are cleared, so "de-u-nu-latn" still sets latn while
// lookups see plain "de".
LocaleKey MakeKey(std::string_view locale) {
  LocaleKey key;
  std::string normalized = Normalize(locale);
  auto parsed = ParseCanonical(normalized);
  LanguageTag tag;
  // A failed parse keeps the empty default tag, which the next check turns into English.
  if (parsed.ok() && !parsed->language.empty()) tag = std::move(parsed).TakeValue();
  ReadUnicodeKeywords(tag, key);
  // Pseudo locales format like English; their point is the text, not numbers.
  if (tag.language.empty() || tag.language == "und" || IsPseudo(normalized)) tag = BaseTag("en", "", "");
  // Without these parts, tag.String() yields only language-script-region, the form the table is
  // keyed by.
  tag.extensions.clear();
  tag.attributes.clear();
  tag.keywords.clear();
  tag.privateUse.clear();

  key.lang = tag.language;
  key.tagRegion = tag.region;
  // The region is kept only when TagRegion gives it some confidence, even when it is guessed.
  if (Subtag region = TagRegion(tag); region.confidence != Confidence::No) key.region = region.value;

  // A tag whose likely script is not its language's usual one ("sr-ME" is
  // written in Latin, "sr" in Cyrillic) looks for that script's locale first.
  std::vector<std::string> candidates;
  Subtag script = TagScript(tag);
  // This applies only to a script that was inferred, not stated, and that differs from the bare
  // language's own. With "sr-ME", the candidates are "sr-Latn-ME" and then "sr-ME".
  if (script.confidence != Confidence::Exact && script.confidence != Confidence::No &&
      script.value != TagScript(BaseTag(tag.language, "", "")).value) {
    candidates.push_back(BaseTag(tag.language, script.value, tag.region).String());
  }
  candidates.push_back(tag.String());
  for (const std::string& candidate : candidates) {
    // Each candidate's fallback chain is walked in order; the first link present in the table
    // decides the entry.
    for (const std::string& link : Chain(candidate)) {
      if (int index = TableIndex(link)) {
        key.data = index;
        return key;
      }
    }
  }
  // No link matched, so the key falls back to English data while keeping the region and keywords
  // already read.
  key.data = TableIndex("en");
  key.lang = "en";
  return key;
}

struct KeyCache {
  std::shared_mutex mu;
  std::unordered_map<std::string, std::shared_ptr<const LocaleKey>> keys;
};
KeyCache& Keys() {
  // The cache is heap-allocated and never deleted, so it is never destroyed and stays usable even
  // while other statics are being torn down.
  static KeyCache* cache = new KeyCache;
  return *cache;
}

// ---- Locale data ----

// Slot values of table entry `index`, inherited through its parents.
std::array<std::string_view, data::kNumberSlotCount> ResolveSlots(int index) {
  std::array<std::string_view, data::kNumberSlotCount> slots{};
  std::array<bool, data::kNumberSlotCount> found{};
  for (int i = index;; i = data::kLocaleParents[i]) {
    // The entries of table row i are kLocaleEntries[kEntryStart[i] .. kEntryStart[i+1]).
    for (int e = data::kEntryStart[i]; e < data::kEntryStart[i + 1]; ++e) {
      const data::LocaleEntry& entry = data::kLocaleEntries[e];
      if (!found[entry.slot]) {
        found[entry.slot] = true;
        slots[entry.slot] = data::kNumberStrings[entry.string];
      }
    }
    if (i == 0) break;
  }
  return slots;
}

// Splits `text` into at most ten characters, each taking the length given by its UTF-8 lead byte.
// A stray continuation byte counts as one byte, and any unfilled digits stay empty.
std::array<std::string, 10> SplitDigits(std::string_view text) {
  std::array<std::string, 10> digits;
  size_t n = 0;
  for (size_t i = 0; i < text.size() && n < 10;) {
    size_t len = 1;
    auto lead = static_cast<unsigned char>(text[i]);
    if (lead >= 0xf0) len = 4;
    else if (lead >= 0xe0) len = 3;
    else if (lead >= 0xc0) len = 2;
    digits[n++] = std::string(text.substr(i, len));
    i += len;
  }
  return digits;
}

// `first` is the slot where a number-system block starts: digits at offset 0, then separators,
// signs and symbols at 1–8, and patterns at 9–10.
NumberSystem BuildSystem(const std::array<std::string_view, data::kNumberSlotCount>& slots, int first) {
  NumberSystem s;
  auto slot = [&](int field) { return std::string(slots[first + field]); };
  s.digits = SplitDigits(slots[first]);
  s.latin = slots[first] == "0123456789";
  s.decimalSep = slot(1);
  s.group = slot(2);
  s.minus = slot(3);
  s.plus = slot(4);
  s.percentSign = slot(5);
  s.exponential = slot(6);
  s.infinity = slot(7);
  s.nan = slot(8);
  std::string_view grouping = slots[data::kMinGroupingSlot];
  int64_t minGrouping = 0;
  std::from_chars(grouping.data(), grouping.data() + grouping.size(), minGrouping);
  // A missing, unparsable or non-positive minimum-grouping value becomes 1.
  s.minGrouping = minGrouping > 0 ? minGrouping : 1;
  // Patterns are parsed last because their affixes take this system's percent, minus and plus
  // signs.
  s.decimal = ParseNumberPattern(slots[first + 9], s);
  s.percent = ParseNumberPattern(slots[first + 10], s);
  return s;
}

// Holds one cell per table entry; each stays null until LocaleDataAt fills it.
std::array<std::atomic<const LocaleData*>, kTableSize> gLocaleData{};

// ---- Formatting helpers ----

bool IsDigits(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "007" becomes "7", while "000" and "" both become "0".
void DropLeadingZeros(std::string& digits) {
  size_t first = digits.find_first_not_of('0');
  digits.erase(0, first == std::string::npos ? digits.size() : first);
  if (digits.empty()) digits = "0";
}

// `digits` with the grouping of `pat`: the rightmost group holds `primary`
// digits, the ones further left `secondary` ("#,##,##0" gives 1,23,45,678).
std::string Group(std::string_view digits, const NumberPattern& pat, const NumberSystem& sys) {
  auto n = static_cast<int64_t>(digits.size());
  // With minGrouping 2 and primary 3, numbers below five digits stay ungrouped.
  if (pat.primary <= 0 || n < pat.primary + sys.minGrouping) return std::string(digits);
  int64_t secondary = pat.secondary > 0 ? pat.secondary : pat.primary;
  std::string out;
  // For "12345678" with primary 3 and secondary 2: head (8-3)%2 = 1 gives "1", then "23" and "45",
  // and the last three digits form the primary group, giving "1·23·45·678".
  int64_t head = (n - pat.primary) % secondary;
  // A zero remainder means the head is a full secondary group, not an empty one.
  if (head == 0) head = secondary;
  int64_t pos = 0;
  out.append(digits.substr(0, head));
  pos = head;
  while (pos < n) {
    int64_t size = n - pos == pat.primary ? pat.primary : secondary;
    out += '\x01';  // placeholder, replaced once digits are mapped
    out.append(digits.substr(pos, size));
    pos += size;
  }
  return out;
}

// Maps ASCII digits (and group placeholders) to the system's characters.
void AppendLocalised(std::string& out, std::string_view ascii, const NumberSystem& sys) {
  for (char c : ascii) {
    if (c >= '0' && c <= '9') {
      if (sys.latin) out += c;
      else out += sys.digits[c - '0'];
    } else if (c == '\x01') {
      out += sys.group;
    } else {
      out += c;
    }
  }
}

// The plain decimal text of a finite double's shortest round-trip form
// ("1e+21" gives "1000000000000000000000").
std::string PlainDecimal(double value) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string_view text(buf, static_cast<size_t>(end - buf));
  bool negative = !text.empty() && text[0] == '-';
  if (negative) text.remove_prefix(1);
  int exponent = 0;
  // Shortest output may use an exponent, as in "1.5e-07"; the mantissa and exponent are taken
  // apart here.
  if (size_t e = text.find('e'); e != std::string_view::npos) {
    std::string_view exp = text.substr(e + 1);
    // from_chars does not accept a leading '+', so it is removed first.
    if (!exp.empty() && exp[0] == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    text = text.substr(0, e);
  }
  std::string integer, fraction;
  size_t dot = text.find('.');
  integer = std::string(text.substr(0, dot));
  if (dot != std::string_view::npos) fraction = std::string(text.substr(dot + 1));
  std::string digits = integer + fraction;
  // `point` is where the decimal point falls within `digits`. For "1.5e-07": digits "15", point
  // 1-7 = -6, so six zeros are put in front, giving "0.00000015".
  int64_t point = static_cast<int64_t>(integer.size()) + exponent;
  if (point <= 0) {
    integer = "0";
    fraction = std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (point >= static_cast<int64_t>(digits.size())) {
    // When the point lies at or past the end of the digits, it is padded with zeros and there is
    // no fraction: "1e+21" gives point 22.
    integer = digits + std::string(static_cast<size_t>(point) - digits.size(), '0');
    fraction.clear();
  } else {
    integer = digits.substr(0, static_cast<size_t>(point));
    fraction = digits.substr(static_cast<size_t>(point));
  }
  return (negative ? "-" : "") + integer + (fraction.empty() ? "" : "." + fraction);
}

struct FormatterCache {
  std::shared_mutex mu;
  std::unordered_map<std::string, std::shared_ptr<const NumberFormatter>> formatters;
};
FormatterCache& Formatters() {
  static FormatterCache* cache = new FormatterCache;
  return *cache;
}

constexpr size_t kFormatterCacheLimit = 512;
constexpr int64_t kMaxDigitOption = 100;

// The NUL byte keeps the locale text from running into the option values. Keys use the raw locale
// text, so different spellings of one locale get separate entries.
std::string CacheKey(std::string_view locale, const NumberOptions& o) {
  std::string key(locale);
  key += '\0';
  for (int64_t v : {int64_t{o.Percent}, int64_t{o.Integer}, o.MinFractionDigits, o.MaxFractionDigits,
                    o.MinIntegerDigits, int64_t{o.NoGrouping}, int64_t{o.HalfEven}, o.SignDisplay}) {
    key += std::to_string(v);
    key += ',';
  }
  return key;
}

}  // namespace

// Looks up under a shared lock, builds outside any lock, and then inserts under an exclusive one.
// If another thread inserted the same text meanwhile, emplace keeps that entry and it is the one
// returned.
std::shared_ptr<const LocaleKey> LocaleKeyOf(std::string_view locale) {
  KeyCache& cache = Keys();
  std::string text(locale);
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.keys.find(text); it != cache.keys.end()) return it->second;
  }
  auto key = std::make_shared<const LocaleKey>(MakeKey(locale));
  std::unique_lock lock(cache.mu);
  // Emptied wholesale: a process that meets more distinct locale texts than
  // this is being fed junk, and keeping the first ones buys nothing.
  if (cache.keys.size() >= kLocaleKeyCacheLimit) cache.keys.clear();
  return cache.keys.emplace(std::move(text), std::move(key)).first->second;
}

size_t LocaleKeyCacheSize() {
  KeyCache& cache = Keys();
  std::shared_lock lock(cache.mu);
  return cache.keys.size();
}

// Only the positive subpattern's number part sets the digit counts and grouping; a negative
// subpattern contributes just its affixes.
NumberPattern ParseNumberPattern(std::string_view pattern, const NumberSystem& system) {
  NumberPattern p;
  size_t semi = std::string_view::npos;
  bool quoted = false;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Quotes toggle a literal run, so a quoted ';' does not split the pattern.
    if (pattern[i] == '\'') quoted = !quoted;
    else if (pattern[i] == ';' && !quoted) { semi = i; break; }
  }
  std::string_view positive = pattern.substr(0, semi);
  std::string_view negative = semi == std::string_view::npos ? std::string_view() : pattern.substr(semi + 1);

  // [prefix][number part][suffix]: the number part spans the first to the last
  // unquoted pattern character.
  struct Split { std::string_view prefix, number, suffix; };
  auto split = [](std::string_view sub) {
    size_t first = std::string_view::npos, last = 0;
    bool q = false;
    for (size_t i = 0; i < sub.size(); ++i) {
      char c = sub[i];
      if (c == '\'') { q = !q; continue; }
      if (!q && (c == '#' || c == '0' || c == ',' || c == '.' || c == '@')) {
        if (first == std::string_view::npos) first = i;
        last = i;
      }
    }
    // A subpattern with no number characters is treated entirely as a prefix.
    if (first == std::string_view::npos) return Split{sub, {}, {}};
    return Split{sub.substr(0, first), sub.substr(first, last - first + 1), sub.substr(last + 1)};
  };
  // Two adjacent quotes give one literal quote. Quoted text is copied as is, and unquoted %, - and
  // + become the system's symbols.
  auto affix = [&system](std::string_view text) {
    std::string out;
    bool q = false;
    for (size_t i = 0; i < text.size(); ++i) {
      char c = text[i];
      if (c == '\'') {
        if (i + 1 < text.size() && text[i + 1] == '\'') { out += '\''; ++i; }
        else q = !q;
      } else if (!q && c == '%') out += system.percentSign;
      else if (!q && c == '-') out += system.minus;
      else if (!q && c == '+') out += system.plus;
      else out += c;
    }
    return out;
  };

  Split pos = split(positive);
  p.prefix = affix(pos.prefix);
  p.suffix = affix(pos.suffix);
  if (!negative.empty()) {
    Split neg = split(negative);
    p.negPrefix = affix(neg.prefix);
    p.negSuffix = affix(neg.suffix);
  } else {
    // With no explicit negative subpattern, negatives use the system minus in front of the
    // positive prefix.
    p.negPrefix = system.minus + p.prefix;
    p.negSuffix = p.suffix;
  }

  std::string_view number = pos.number;
  size_t dot = number.find('.');
  std::string_view integer = number.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : number.substr(dot + 1);
  // For "#,##0.00": minFrac 2, maxFrac 2, minInt 1, primary 3, secondary 3. maxFrac counts '#' as
  // well as '0'.
  p.minFrac = std::count(fraction.begin(), fraction.end(), '0');
  p.maxFrac = static_cast<int64_t>(fraction.size());
  p.minInt = std::count(integer.begin(), integer.end(), '0');
  size_t lastComma = integer.rfind(',');
  if (lastComma != std::string_view::npos) {
    p.primary = static_cast<int64_t>(integer.size() - lastComma - 1);
    size_t prevComma = lastComma == 0 ? std::string_view::npos : integer.rfind(',', lastComma - 1);
    // For "#,##,##0", the commas at 1 and 4 give primary 3 and secondary 2.
    p.secondary = prevComma == std::string_view::npos ? p.primary
                                                       : static_cast<int64_t>(lastComma - prevComma - 1);
  }
  return p;
}

const LocaleData& LocaleDataAt(int index) {
  // An out-of-range index falls back to the root entry.
  if (index < 0 || index >= kTableSize) index = 0;
  std::atomic<const LocaleData*>& cell = gLocaleData[index];
  // The acquire load pairs with the acq_rel exchange below, so a thread that sees the pointer also
  // sees the finished data.
  if (const LocaleData* d = cell.load(std::memory_order_acquire)) return *d;
  auto made = std::make_unique<LocaleData>();
  made->index = index;
  // The root entry has an empty tag; the others use the table's text, offset by one.
  made->tag = index == 0 ? std::string() : std::string(data::kSupportedLocales[index - 1]);
  auto slots = ResolveSlots(index);
  made->native = BuildSystem(slots, 0);
  // A Latin default needs no alternative; a native default without one (no
  // locale in the data today) also serves -u-nu-latn rather than failing.
  if (!made->native.latin && slots[data::kNumberFieldCount] == "0123456789")
    made->latin = BuildSystem(slots, data::kNumberFieldCount);
  else
    made->latin = made->native;
  // On failure, compare_exchange writes the winning pointer into `expected`, and `made` is
  // destroyed when it goes out of scope.
  const LocaleData* expected = nullptr;
  // Another thread may have made the same entry meanwhile; the loser's copy goes.
  if (cell.compare_exchange_strong(expected, made.get(), std::memory_order_acq_rel)) return *made.release();
  return *expected;
}

int LocaleDataCount() { return kTableSize; }

// Accepts an optional sign, digits, and an optional '.' with at least one digit after it. ".5"
// passes with integer "0", while "5.", "" and "-" are rejected. Trailing fraction zeros are kept.
Result<Decimal> SplitDecimal(std::string_view text) {
  Decimal d;
  std::string_view rest = text;
  if (!rest.empty() && (rest[0] == '-' || rest[0] == '+')) {
    d.negative = rest[0] == '-';
    rest.remove_prefix(1);
  }
  size_t dot = rest.find('.');
  std::string_view integer = rest.substr(0, dot);
  std::string_view fraction = dot == std::string_view::npos ? std::string_view() : rest.substr(dot + 1);
  bool fractionOk = dot == std::string_view::npos || !fraction.empty();
  if (!IsDigits(integer) || !IsDigits(fraction) || !fractionOk || integer.size() + fraction.size() == 0)
    return Errorf("i18n: {} is not a decimal number", GoQuote(text));
  d.integer = std::string(integer);
  DropLeadingZeros(d.integer);
  d.fraction = std::string(fraction);
  return d;
}

// Rounds `fraction` to `places` digits, carrying into `integer` when needed. A negative `places`
// counts as 0.
void RoundDigits(std::string& integer, std::string& fraction, int64_t places, bool halfEven) {
  if (places < 0) places = 0;
  auto keep = static_cast<size_t>(places);
  if (fraction.size() <= keep) return;
  char first = fraction[keep];
  bool up = first > '5';
  if (first == '5') {
    // It is a tie only when every digit after the 5 is zero.
    bool tie = fraction.find_first_not_of('0', keep + 1) == std::string::npos;
    if (!halfEven || !tie) {
      up = true;
    } else {
      // With no fraction digit kept, the parity comes from the last integer digit. "2.5" to 0
      // places stays "2" under half-even and becomes "3" otherwise.
      char last = keep > 0 ? fraction[keep - 1] : integer.back();
      up = (last - '0') % 2 == 1;
    }
  }
  fraction.resize(keep);
  if (!up) return;
  std::string all = integer + fraction;
  size_t i = all.size();
  while (i > 0 && all[i - 1] == '9') all[--i] = '0';
  // A carry through all nines adds a digit: "9.96" to one place gives all "99", then "100", so
  // integer "10" and fraction "0".
  if (i == 0) all.insert(all.begin(), '1');
  else ++all[i - 1];
  integer = all.substr(0, all.size() - keep);
  fraction = all.substr(all.size() - keep);
}

NumberFormatter::NumberFormatter(std::shared_ptr<const LocaleKey> key, const NumberSystem& sys,
                                 const NumberOptions& o)
    : key_(std::move(key)), sys_(sys), pat_(o.Percent ? sys.percent : sys.decimal), o_(o) {
  // Digit counts come from callers and message texts; past a hundred they are
  // a mistake, and taking them literally would try to allocate the number.
  o_.MinFractionDigits = std::min(o_.MinFractionDigits, kMaxDigitOption);
  o_.MaxFractionDigits = std::min(o_.MaxFractionDigits, kMaxDigitOption);
  o_.MinIntegerDigits = std::min(o_.MinIntegerDigits, kMaxDigitOption);
  // A negative minimum counts as zero.
  min_ = std::max<int64_t>(o_.MinFractionDigits, 0);
  max_ = o_.MaxFractionDigits;
  if (o.Integer) {
    min_ = max_ = 0;
  } else if (max_ <= 0) {
    max_ = pat_.maxFrac;
  }
  max_ = std::max(max_, min_);
}

Result<std::string> NumberFormatter::FormatDecimal(std::string_view text) const {
  Decimal d = WISP_TRY(SplitDecimal(text));
  if (o_.Percent) {
    // Two places to the left; the integer part loses the leading zero that
    // "0.256" would otherwise leave in front of "25".
    if (d.fraction.size() < 2) d.fraction.append(2 - d.fraction.size(), '0');
    // "3" becomes integer "300"; "0.256" becomes "025" and fraction "6", then "25".
    d.integer += d.fraction.substr(0, 2);
    d.fraction.erase(0, 2);
    DropLeadingZeros(d.integer);
  }
  return Compose(d.negative, std::move(d.integer), std::move(d.fraction));
}

std::string NumberFormatter::Format(int64_t value) const {
  if (value < 0) {
    // Through the unsigned magnitude, which also holds the lowest int64.
    uint64_t magnitude = uint64_t{0} - static_cast<uint64_t>(value);
    // The text built here is always plain digits with an optional sign, so SplitDecimal accepts
    // it.
    return WISP_MUST(FormatDecimal("-" + std::to_string(magnitude)));
  }
  return WISP_MUST(FormatDecimal(std::to_string(value)));
}

std::string NumberFormatter::Format(uint64_t value) const {
  return WISP_MUST(FormatDecimal(std::to_string(value)));
}

std::string NumberFormatter::Format(double value) const {
  // NaN counts as zero and unsigned, so no sign display adds a sign to it.
  if (std::isnan(value)) return Affixed(false, true, sys_.nan);
  // Infinity is signed by the value and never counts as zero.
  if (std::isinf(value)) return Affixed(value < 0, false, sys_.infinity);
  return WISP_MUST(FormatDecimal(PlainDecimal(value)));
}

// Appends to `out` rather than returning a string. Integers have no fraction, so rounding cannot
// change them.
void NumberFormatter::AppendInteger(std::string& out, bool negative, uint64_t magnitude) const {
  // Only the common shape is done in place: no percent shift, no fraction
  // digits to add, the sign shown only when negative. Anything else takes the
  // general route, so both routes can never disagree.
  if (o_.Percent || min_ > 0 || o_.SignDisplay != kSignAuto) {
    out += WISP_MUST(FormatDecimal((negative ? "-" : "") + std::to_string(magnitude)));
    return;
  }
  char buf[24];
  char* end = buf + sizeof buf;
  char* p = end;
  do {
    *--p = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  auto n = static_cast<int64_t>(end - p);
  // Padding to the minimum integer digits is left to Compose.
  if (n < std::max(pat_.minInt, o_.MinIntegerDigits)) {
    out += WISP_MUST(FormatDecimal((negative ? "-" : "") + std::string(p, end)));
    return;
  }
  const NumberPattern& pat = pat_;
  out += negative ? pat.negPrefix : pat.prefix;
  // The separators fall where Group puts them: a head group, then secondary
  // groups, the last group primary-sized.
  bool grouped = !o_.NoGrouping && pat.primary > 0 && n >= pat.primary + sys_.minGrouping;
  int64_t secondary = pat.secondary > 0 ? pat.secondary : pat.primary;
  // Without grouping, untilSep starts at -1 and only moves further down, so it never reaches 0 and
  // no separator is added.
  int64_t untilSep = -1;
  if (grouped) {
    // For 1234567 with primary 3: untilSep (7-3)%3 = 1, so a separator follows the first digit,
    // giving 1,234,567.
    untilSep = (n - pat.primary) % secondary;
    if (untilSep == 0) untilSep = secondary;
  }
  for (int64_t left = n; p != end; ++p, --left) {
    if (untilSep == 0) {
      out += sys_.group;
      // The group just begun is primary-sized only when exactly `primary` digits remain.
      untilSep = left == pat.primary ? pat.primary : secondary;
    }
    if (sys_.latin) out += *p;
    else out += sys_.digits[static_cast<size_t>(*p - '0')];
    --untilSep;
  }
  out += negative ? pat.negSuffix : pat.suffix;
}

std::string NumberFormatter::Compose(bool negative, std::string integer, std::string fraction) const {
  // Rounding happens before trimming, so "0.999" at two places becomes "1.00" and then "1" when
  // min_ is 0.
  RoundDigits(integer, fraction, max_, o_.HalfEven);
  while (static_cast<int64_t>(fraction.size()) > min_ && fraction.back() == '0') fraction.pop_back();
  // Trailing zeros are trimmed down to min_, and then the fraction is padded up to min_.
  if (static_cast<int64_t>(fraction.size()) < min_) fraction.append(static_cast<size_t>(min_) - fraction.size(), '0');
  // Zero is judged after rounding. So "-0.001" at two places counts as zero: kSignNegative shows
  // no minus, while the default still gives "-0".
  bool zero = integer == "0" && fraction.find_first_not_of('0') == std::string::npos;

  // The larger of the pattern's minimum and the option is used for padding the integer part.
  int64_t minInt = std::max(pat_.minInt, o_.MinIntegerDigits);
  if (static_cast<int64_t>(integer.size()) < minInt)
    integer.insert(0, static_cast<size_t>(minInt) - integer.size(), '0');
  std::string number;
  // Grouping inserts placeholders, which AppendLocalised turns into the system's separator.
  AppendLocalised(number, o_.NoGrouping ? integer : Group(integer, pat_, sys_), sys_);
  if (!fraction.empty()) {
    number += sys_.decimalSep;
    AppendLocalised(number, fraction, sys_);
  }
  return Affixed(negative, zero, number);
}

// The plus form is derived from the negative affixes by swapping the system minus for the system
// plus. When neither affix holds a minus, as in parenthesised negatives, plus is put in front of
// the positive prefix.
std::string NumberFormatter::Affixed(bool negative, bool zero, std::string_view number) const {
  bool minus = false, plus = false;
  switch (o_.SignDisplay) {
    case kSignNegative: minus = negative && !zero; break;
    case kSignAlways: minus = negative; plus = !negative; break;
    case kSignExceptZero: minus = negative && !zero; plus = !negative && !zero; break;
    case kSignNever: break;
    // Other values, including kSignAuto, show a minus for any negative, zero included.
    default: minus = negative; break;
  }
  std::string out;
  if (minus) {
    out = pat_.negPrefix;
    out += number;
    out += pat_.negSuffix;
    return out;
  }
  if (plus) {
    std::string prefix = pat_.negPrefix, suffix = pat_.negSuffix;
    if (size_t at = prefix.find(sys_.minus); !sys_.minus.empty() && at != std::string::npos) {
      prefix.replace(at, sys_.minus.size(), sys_.plus);
    } else if (size_t at2 = suffix.find(sys_.minus); !sys_.minus.empty() && at2 != std::string::npos) {
      suffix.replace(at2, sys_.minus.size(), sys_.plus);
    } else {
      prefix = sys_.plus + pat_.prefix;
      suffix = pat_.suffix;
    }
    return prefix + std::string(number) + suffix;
  }
  out = pat_.prefix;
  out += number;
  out += pat_.suffix;
  return out;
}

// The cache is keyed by the raw locale text plus every option. Building happens outside the lock,
// and a concurrent insert of the same key wins.
std::shared_ptr<const NumberFormatter> NewNumberFormatter(std::string_view locale, const NumberOptions& options) {
  FormatterCache& cache = Formatters();
  std::string cacheKey = CacheKey(locale, options);
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.formatters.find(cacheKey); it != cache.formatters.end()) return it->second;
  }
  auto key = LocaleKeyOf(locale);
  // key->data selects the table entry, and key->latn is passed to choose between its number
  // systems.
  const NumberSystem& sys = LocaleDataAt(key->data).Numbers(key->latn);
  auto made = std::make_shared<const NumberFormatter>(key, sys, options);
  std::unique_lock lock(cache.mu);
  // The map is emptied only once it exceeds the limit, so it can hold one entry more than
  // kFormatterCacheLimit.
  if (cache.formatters.size() > kFormatterCacheLimit) cache.formatters.clear();
  return cache.formatters.emplace(std::move(cacheKey), std::move(made)).first->second;
}

}  // namespace wisp::i18n
