/*
 * Parses BCP 47 tags into LanguageTag with canonical case, prints them back, and turns locale
 * names from any source into canonical text. ParseTag first splits the text into pieces that
 * remember their byte offsets. It then consumes them in the fixed order language, extlangs,
 * script, region, variants, extensions and private use, so every error can name the offending
 * subtag and where it starts. Normalize strips POSIX decoration before ParseCanonical and memoizes
 * results in a process-wide cache guarded by a reader-writer lock. CutExtensions works on the text
 * alone.
 */
#include "i18n/tag.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

#include "base/ascii.h"
#include "base/error.h"
#include "base/quote.h"

namespace wisp::i18n {
namespace {

// ASCII only and independent of the C locale, so parsing gives the same answer under any global
// locale.
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAlnum(char c) { return IsAlpha(c) || IsDigit(c); }

bool AllOf(std::string_view s, bool (*pred)(char)) { return std::all_of(s.begin(), s.end(), pred); }

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

// Lower-cases everything, then upper-cases the first byte: "lATN" and "LATN" both become "Latn".
std::string Title(std::string_view s) {
  std::string out = AsciiLower(s);
  if (!out.empty()) out[0] = Upper(out.substr(0, 1))[0];
  return out;
}

bool IsScript(std::string_view s) { return s.size() == 4 && AllOf(s, IsAlpha); }
bool IsRegion(std::string_view s) {
  return (s.size() == 2 && AllOf(s, IsAlpha)) || (s.size() == 3 && AllOf(s, IsDigit));
}
// A four-letter subtag is always taken as a script, so a four-character variant must start with a
// digit ("1901"). Regions are two letters or three digits ("419").
bool IsVariant(std::string_view s) {
  return AllOf(s, IsAlnum) && ((s.size() >= 5 && s.size() <= 8) || (s.size() == 4 && IsDigit(s[0])));
}

// A subtag together with its byte offset in the whole text, kept so that errors can point at it.
struct Piece {
  std::string_view text;
  size_t offset;
};

Error SyntaxError(std::string_view text, size_t offset, std::string_view reason) {
  return Errorf("i18n: {} at offset {} of {}", reason, offset, GoQuote(text));
}

// The -u- extension's subtags split into attributes (3-8 characters, before
// any key) and keywords (a two-character key with alphanumeric then letter,
// followed by its 3-8 character types). Keywords are sorted by key, which is
// the order the canonical text prints them in.
Status SplitUnicode(std::string_view text, const std::vector<Piece>& subtags, LanguageTag& tag) {
  for (const Piece& s : subtags) {
    // Keys are two characters with a letter second; "a1" matches nothing and fails below.
    // One-character subtags never arrive, because ParseTag ends the extension there.
    bool isKey = s.text.size() == 2 && IsAlpha(s.text[1]);
    if (isKey) {
      std::string key = AsciiLower(s.text);
      for (const Keyword& k : tag.keywords)
        if (k.key == key) return SyntaxError(text, s.offset, Format("key {} appears twice", GoQuote(key)));
      tag.keywords.push_back({std::move(key), {}});
    } else if (s.text.size() < 3) {
      return SyntaxError(text, s.offset, Format("{} is not a -u- key, attribute or type", GoQuote(s.text)));
    } else if (tag.keywords.empty()) {
      tag.attributes.push_back(AsciiLower(s.text));
    } else {
      tag.keywords.back().types.push_back(AsciiLower(s.text));
    }
  }
  std::stable_sort(tag.keywords.begin(), tag.keywords.end(),
                   [](const Keyword& a, const Keyword& b) { return a.key < b.key; });
  return {};
}

}  // namespace

std::string LanguageTag::String() const {
  std::string out;
  auto add = [&out](std::string_view s) {
    if (!out.empty()) out += '-';
    out.append(s);
  };
  if (!language.empty()) add(language);
  for (const auto& s : extlangs) add(s);
  if (!script.empty()) add(script);
  if (!region.empty()) add(region);
  for (const auto& s : variants) add(s);
  for (const Extension& e : extensions) {
    add(std::string_view(&e.singleton, 1));
    // The -u- extension prints from the split attributes and sorted keywords, not from its raw
    // subtags; this is what makes keyword order canonical. Other extensions print as written.
    if (e.singleton == 'u') {
      for (const auto& a : attributes) add(a);
      for (const Keyword& k : keywords) {
        add(k.key);
        for (const auto& t : k.types) add(t);
      }
    } else {
      for (const auto& s : e.subtags) add(s);
    }
  }
  if (!privateUse.empty()) {
    add("x");
    for (const auto& s : privateUse) add(s);
  }
  return out;
}

Result<LanguageTag> ParseTag(std::string_view text) {
  std::vector<Piece> subtags;
  for (size_t start = 0;;) {
    size_t dash = text.find('-', start);
    size_t end = dash == std::string_view::npos ? text.size() : dash;
    std::string_view s = text.substr(start, end - start);
    // Catches empty text, leading or trailing dashes and doubled dashes: "en--US" fails at offset
    // 3.
    if (s.empty()) return SyntaxError(text, start, "empty subtag");
    if (s.size() > 8) return SyntaxError(text, start, Format("subtag {} is longer than 8 characters", GoQuote(s)));
    if (!AllOf(s, IsAlnum)) return SyntaxError(text, start, Format("subtag {} is not letters and digits", GoQuote(s)));
    subtags.push_back({s, start});
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }

  LanguageTag tag;
  size_t i = 0;
  // Reading past the end yields an empty view, which every Is* test and size check rejects, so the
  // steps below need no bounds checks.
  auto at = [&](size_t k) { return k < subtags.size() ? subtags[k].text : std::string_view(); };
  auto misplaced = [&](size_t k) {
    return SyntaxError(text, subtags[k].offset, Format("subtag {} is out of place", GoQuote(subtags[k].text)));
  };

  std::string_view first = at(0);
  bool privateOnly = first.size() == 1 && (first[0] == 'x' || first[0] == 'X');
  if (!privateOnly) {
    // Two or three letters in practice; four are reserved and five to eight
    // are registered languages, all well-formed.
    if (first.size() < 2 || !AllOf(first, IsAlpha))
      return SyntaxError(text, 0, Format("{} is not a language subtag", GoQuote(first)));
    tag.language = AsciiLower(first);
    i = 1;
    // Extended language subtags follow only a two- or three-letter language.
    if (first.size() <= 3)
      while (tag.extlangs.size() < 3 && at(i).size() == 3 && AllOf(at(i), IsAlpha)) tag.extlangs.push_back(AsciiLower(at(i++)));
    // Each optional part is taken at most once and in this order. So "en-US-Latn" fails: after the
    // region, "Latn" is neither a variant nor a singleton and is reported as misplaced at offset
    // 6.
    if (IsScript(at(i))) tag.script = Title(at(i++));
    if (IsRegion(at(i))) tag.region = Upper(at(i++));
    while (IsVariant(at(i))) {
      std::string v = AsciiLower(at(i));
      if (std::find(tag.variants.begin(), tag.variants.end(), v) != tag.variants.end())
        return SyntaxError(text, subtags[i].offset, Format("variant {} appears twice", GoQuote(v)));
      tag.variants.push_back(std::move(v));
      ++i;
    }
    // Any single character but x opens an extension, digits included. The extension takes every
    // following subtag of two or more characters and stops at the next singleton.
    while (i < subtags.size() && at(i).size() == 1 && !(at(i)[0] == 'x' || at(i)[0] == 'X')) {
      char singleton = AsciiLower(at(i))[0];
      size_t singletonAt = i++;
      for (const Extension& e : tag.extensions)
        if (e.singleton == singleton)
          return SyntaxError(text, subtags[singletonAt].offset, Format("extension {} appears twice", singleton));
      Extension ext{singleton, {}};
      std::vector<Piece> raw;
      while (i < subtags.size() && at(i).size() >= 2) {
        ext.subtags.push_back(AsciiLower(at(i)));
        raw.push_back(subtags[i++]);
      }
      // "en-a-u-nu-latn" fails at "a", which is followed directly by another singleton.
      if (ext.subtags.empty())
        return SyntaxError(text, subtags[singletonAt].offset, Format("extension {} has no subtags", singleton));
      // The raw pieces are passed so that SplitUnicode's errors keep the original offsets and
      // case.
      if (singleton == 'u')
        if (Status s = SplitUnicode(text, raw, tag); !s.ok()) return s.Err();
      tag.extensions.push_back(std::move(ext));
    }
    // Extensions print sorted by singleton: "en-u-nu-latn-a-bcd" becomes "en-a-bcd-u-nu-latn".
    std::sort(tag.extensions.begin(), tag.extensions.end(),
              [](const Extension& a, const Extension& b) { return a.singleton < b.singleton; });
  }
  // Reached with i = 0 for a private-use-only tag. Everything after x is private use, whatever its
  // length.
  if (i < subtags.size() && at(i).size() == 1 && (at(i)[0] == 'x' || at(i)[0] == 'X')) {
    size_t xAt = i++;
    while (i < subtags.size()) tag.privateUse.push_back(AsciiLower(at(i++)));
    if (tag.privateUse.empty()) return SyntaxError(text, subtags[xAt].offset, "private use has no subtags");
  }
  // Leftovers, such as the second region in "en-US-US", fail at their own offset.
  if (i < subtags.size()) return misplaced(i);
  return tag;
}

namespace {

// POSIX locale modifiers that name a script ("sr_RS@latin").
std::string_view ModifierScript(std::string_view modifier) {
  static constexpr std::pair<std::string_view, std::string_view> kTable[] = {
      {"latin", "Latn"}, {"cyrillic", "Cyrl"}, {"arabic", "Arab"}, {"devanagari", "Deva"}, {"hebrew", "Hebr"},
  };
  std::string lower = AsciiLower(modifier);
  for (const auto& [name, script] : kTable)
    if (lower == name) return script;
  return {};
}

std::string normalizeUncached(std::string_view input) {
  std::string_view rest = AsciiTrim(input);
  std::string_view modifier;
  // The modifier is cut first and the codeset second: "sr_RS.UTF-8@latin" leaves the modifier
  // "latin" and the name "sr_RS".
  if (size_t at = rest.find('@'); at != std::string_view::npos) {
    modifier = rest.substr(at + 1);
    rest = rest.substr(0, at);
  }
  if (size_t dot = rest.find('.'); dot != std::string_view::npos) rest = rest.substr(0, dot);
  if (rest.empty() || rest == "C" || rest == "POSIX") return {};
  std::string dashed(rest);
  std::replace(dashed.begin(), dashed.end(), '_', '-');
  Result<LanguageTag> parsed = ParseCanonical(dashed);
  if (!parsed.ok() || parsed->language.empty()) return {};
  LanguageTag tag = std::move(*parsed);
  // Only the bare "und" is rejected; "und-Latn" passes.
  if (tag.String() == "und") return {};
  if (std::string_view script = ModifierScript(modifier); !script.empty()) {
    // The modifier decides the script; variants and extensions belonged to the
    // unmodified name and are dropped. Without a region the language's likely
    // one completes the tag, as a POSIX name always names a territory.
    Subtag region = Region(tag);
    // "sr_RS@latin" parses as sr-RS and composes to "sr-Latn-RS". A region guessed with No
    // confidence is left out, and a failing Compose keeps the parsed tag unchanged.
    Result<LanguageTag> composed =
        Compose(tag.language, script, region.confidence == Confidence::No ? "" : region.value);
    if (composed.ok()) tag = std::move(*composed);
  }
  return tag.String();
}

// Every catalog lookup and every format normalizes its locale, so results are
// cached. The cache fills once and is never emptied: the first 256 distinct
// inputs are enough for any real program, and a hostile stream of new inputs
// cannot grow it.
constexpr int kNormalizeCacheLimit = 256;

struct NormalizeCache {
  std::shared_mutex mu;
  std::unordered_map<std::string, std::string> entries;
  std::atomic<int> misses{0};
};

NormalizeCache& Cache() {
  // Allocated once and never destroyed, so Normalize keeps working during static destruction; the
  // initialization of a function-local static is thread-safe.
  static NormalizeCache* cache = new NormalizeCache;
  return *cache;
}

}  // namespace

std::string Normalize(std::string_view tag) {
  NormalizeCache& cache = Cache();
  {
    std::shared_lock lock(cache.mu);
    if (auto it = cache.entries.find(std::string(tag)); it != cache.entries.end()) return it->second;
  }
  // Computed outside any lock, so a slow parse never blocks readers; two threads missing the same
  // input both compute it.
  std::string result = normalizeUncached(tag);
  // Every miss counts, repeats from racing threads included, and only the first 256 misses insert.
  // So the map holds at most 256 entries, and emplace leaves an existing entry untouched.
  if (cache.misses.fetch_add(1) + 1 <= kNormalizeCacheLimit) {
    std::unique_lock lock(cache.mu);
    cache.entries.emplace(std::string(tag), result);
  }
  return result;
}

std::string CutExtensions(std::string_view tag) {
  // The first singleton is the first "-" followed by one character and then
  // "-" or the end; nothing before it can be one character long.
  for (size_t at = tag.find('-'); at != std::string_view::npos; at = tag.find('-', at + 1)) {
    // "en-US-u-ca-buddhist" is cut at "-u" to "en-US", and "en-x-foo" to "en". "x-foo" has no dash
    // before its x and comes back whole.
    if (at + 2 == tag.size() || (at + 2 < tag.size() && tag[at + 2] == '-')) return std::string(tag.substr(0, at));
  }
  return std::string(tag);
}

}  // namespace wisp::i18n
