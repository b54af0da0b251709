// Enhanced language matching over CLDR's languageMatching data: both tags are
// maximized, then their languages, scripts and regions are compared level by
// level; where they differ, the first rule that fits the pair at that level
// adds its distance.
#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "i18n/likely_fast.h"
#include "i18n/tag.h"
#include "i18n/tag_data.h"

namespace wisp::i18n {
namespace {

// Each later entry of the preferred list costs this much more than the one
// before it: more than a regional difference, so a user's first language in
// another region still beats their second language exactly.
constexpr int kDemotionPerPreferred = 5;

constexpr uint64_t kUnd = internal::SubtagCode("und");

// Confidence from distance. A different region of the same language (up to
// 5), a near script variant (sr-Latn/sr-Cyrl, 5) and the closely related
// languages CLDR lists (nb/no 1, da/nb 8, Arabic varieties 10 plus region)
// stay below 20: High. A second language a speaker commonly reads (20-49:
// af -> en, ca -> es, a romanised script) is Low. From 50 on, a different
// script or an unrelated language, there is no match.
constexpr int kNoMatchDistance = 50;

Confidence ConfidenceOf(int distance) {
  if (distance == 0) return Confidence::Exact;
  if (distance < 20) return Confidence::High;
  if (distance < kNoMatchDistance) return Confidence::Low;
  return Confidence::No;
}

// The languageMatching rules compiled once, on first use, into integer form:
// every pattern part a code or a region set, each level's rules indexed by
// the pair of languages they name, and the paradigm locales maximized.
// Matching then compares integers and allocates nothing.
struct Part {
  enum Kind : uint8_t { kAny, kLiteral, kIn, kNotIn } kind = kAny;
  uint64_t code = 0;            // kLiteral
  const std::vector<uint64_t>* set = nullptr;  // kIn, kNotIn: sorted region codes
};

struct Pattern {
  Part parts[3];
  int count = 0;  // parts written, at most three checked
};

struct Rule {
  Pattern desired, supported;
  int distance = 0;
  bool oneway = false;
  // Fits without a look at the tags: every part a wildcard ("*"), or, as it
  // is only reached under its pair of languages, nothing but those ("nb", "no").
  bool anyTags = false;
  bool languagesOnly = false;
};

// A supported tag as the matcher sees it: maximized when `ready`; before,
// only its language, which maximizing keeps.
struct Max {
  internal::Lsr lsr;
  bool paradigm = false;
  bool ready = false;
};

uint64_t Field(const internal::Lsr& tag, int level) {
  return level == 0 ? tag.language : level == 1 ? tag.script : tag.region;
}

bool PartFits(const Part& part, uint64_t value) {
  switch (part.kind) {
    case Part::kAny: return true;
    case Part::kLiteral: return part.code == value;
    case Part::kIn: return std::binary_search(part.set->begin(), part.set->end(), value);
    case Part::kNotIn: return !std::binary_search(part.set->begin(), part.set->end(), value);
  }
  return false;
}

// Whether `pattern` ("en-*-$!enUS") fits the first levels of `tag`.
bool Fits(const Pattern& pattern, const internal::Lsr& tag) {
  for (int level = 0; level < pattern.count; ++level)
    if (!PartFits(pattern.parts[level], Field(tag, level))) return false;
  return true;
}

bool FitsEitherWay(const Rule& r, const internal::Lsr& desired, const internal::Lsr& supported) {
  return (Fits(r.desired, desired) && Fits(r.supported, supported)) ||
         (!r.oneway && Fits(r.desired, supported) && Fits(r.supported, desired));
}

class Rules {
 public:
  static const Rules& Get() {
    static const Rules* rules = new Rules;
    return *rules;
  }

  // The distance the first rule of `level` that fits the pair adds. Only the
  // rules indexed under the two languages, and those with a wildcard or a set
  // for a language, can fit; they are tried in data order.
  int LevelDistance(int level, const internal::Lsr& desired, const internal::Lsr& supported) const {
    const Level& l = levels_[level];
    const size_t* pair = nullptr;
    const size_t* pairEnd = nullptr;
    if (!l.slots.empty()) {
      for (size_t slot = PairHash(desired.language, supported.language) & (l.slots.size() - 1);;
           slot = (slot + 1) & (l.slots.size() - 1)) {
        const Slot& at = l.slots[slot];
        if (at.begin == at.end) break;  // an empty slot: no rule names these two
        if (at.desired == desired.language && at.supported == supported.language) {
          pair = l.positions.data() + at.begin;
          pairEnd = l.positions.data() + at.end;
          break;
        }
      }
    }
    auto others = l.others.begin();
    for (;;) {
      bool pairLeft = pair != pairEnd;
      bool othersLeft = others != l.others.end();
      if (!pairLeft && !othersLeft) return 0;  // the data ends every level with a catch-all rule
      size_t at = pairLeft && (!othersLeft || *pair < *others) ? *pair++ : *others++;
      const Rule& rule = l.rules[at];
      // A rule naming only two languages is reached only under that pair.
      if (rule.languagesOnly || rule.anyTags || FitsEitherWay(rule, desired, supported)) return rule.distance;
    }
  }

  const std::vector<internal::Lsr>& paradigms() const { return paradigms_; }

  // Whether the language level looks at languages alone (every pattern there
  // has one part), so it can be worked out before a tag is maximized.
  bool languageLevelOnLanguages() const { return languageLevelOnLanguages_; }

 private:
  struct PairKey {
    uint64_t desired, supported;  // the languages the rule names
    size_t position;
    auto operator<=>(const PairKey&) const = default;
  };

  // One pair of languages in the hash index and its rules' positions.
  struct Slot {
    uint64_t desired = 0, supported = 0;
    uint32_t begin = 0, end = 0;  // into Level::positions; empty: a free slot
  };

  struct Level {
    std::vector<Rule> rules;       // in data order
    std::vector<size_t> positions; // rules naming both languages, by pair, in data order
    std::vector<Slot> slots;       // pair -> its run of positions; a power of two long
    std::vector<size_t> others;    // rules with a wildcard or a set for a language
  };

  static size_t PairHash(uint64_t desired, uint64_t supported) {
    return static_cast<size_t>((desired * 0x9E3779B97F4A7C15ull ^ supported * 0xC2B2AE3D27D4EB4Full) >> 32);
  }

  // Indexes each level's rules that name both languages, either way round
  // they apply, by the pair.
  static void Index(Level& level, std::vector<PairKey> pairs) {
    std::sort(pairs.begin(), pairs.end());  // by pair, then position: data order within a pair
    size_t size = 4;
    while (size < pairs.size() * 2) size *= 2;
    level.slots.assign(size, Slot{});
    for (size_t i = 0; i < pairs.size();) {
      size_t j = i;
      while (j < pairs.size() && pairs[j].desired == pairs[i].desired && pairs[j].supported == pairs[i].supported)
        level.positions.push_back(pairs[j++].position);
      size_t slot = PairHash(pairs[i].desired, pairs[i].supported) & (size - 1);
      while (level.slots[slot].begin != level.slots[slot].end) slot = (slot + 1) & (size - 1);
      level.slots[slot] = {pairs[i].desired, pairs[i].supported, static_cast<uint32_t>(level.positions.size() - (j - i)),
                           static_cast<uint32_t>(level.positions.size())};
      i = j;
    }
  }

  Rules() {
    for (const data::MatchVariable& v : data::kMatchVariables) {
      std::vector<uint64_t>& set = variables_.emplace_back();
      for (size_t at = 0; at < v.regions.size();) {
        size_t end = std::min(v.regions.find(' ', at), v.regions.size());
        set.push_back(internal::SubtagCode(v.regions.substr(at, end - at)));
        at = end + 1;
      }
      std::sort(set.begin(), set.end());
    }
    std::vector<PairKey> pairs[3];
    for (const data::MatchRule& r : data::kMatchRules) {
      Rule rule{Compile(r.desired), Compile(r.supported), r.distance, r.oneway};
      auto allAny = [](const Pattern& p) {
        return std::all_of(p.parts, p.parts + p.count, [](const Part& part) { return part.kind == Part::kAny; });
      };
      rule.anyTags = allAny(rule.desired) && allAny(rule.supported);
      rule.languagesOnly = rule.desired.count == 1 && rule.supported.count == 1 &&
                           rule.desired.parts[0].kind == Part::kLiteral && rule.supported.parts[0].kind == Part::kLiteral;
      int levels = 1 + static_cast<int>(std::count(r.desired.begin(), r.desired.end(), '-'));
      if (levels > 3) continue;  // no level asks for it
      Level& level = levels_[levels - 1];
      const Part& d = rule.desired.parts[0];
      const Part& s = rule.supported.parts[0];
      if (d.kind == Part::kLiteral && s.kind == Part::kLiteral) {
        pairs[levels - 1].push_back({d.code, s.code, level.rules.size()});
        if (!rule.oneway) pairs[levels - 1].push_back({s.code, d.code, level.rules.size()});
      } else {
        level.others.push_back(level.rules.size());
      }
      level.rules.push_back(rule);
    }
    for (int i = 0; i < 3; ++i) Index(levels_[i], std::move(pairs[i]));
    languageLevelOnLanguages_ = std::all_of(levels_[0].rules.begin(), levels_[0].rules.end(), [](const Rule& r) {
      return r.desired.count == 1 && r.supported.count == 1;
    });
    for (std::string_view p : data::kParadigmLocales)
      if (Result<LanguageTag> tag = ParseTag(p); tag.ok())
        paradigms_.push_back(internal::MaximizeLsr(
            {internal::SubtagCode(tag->language), internal::SubtagCode(tag->script), internal::SubtagCode(tag->region)}));
  }

  Pattern Compile(std::string_view text) {
    Pattern pattern;
    for (;;) {
      size_t dash = text.find('-');
      std::string_view part = text.substr(0, dash);
      if (pattern.count < 3) pattern.parts[pattern.count] = CompilePart(part);
      ++pattern.count;
      if (dash == std::string_view::npos) break;
      text.remove_prefix(dash + 1);
    }
    pattern.count = std::min(pattern.count, 3);
    return pattern;
  }

  Part CompilePart(std::string_view part) {
    if (part == "*") return {Part::kAny};
    bool negated = part.starts_with("$!");
    if (negated || part.starts_with("$")) {
      std::string_view name = part.substr(negated ? 2 : 1);
      const std::vector<uint64_t>* set = &kNoRegions;
      for (size_t i = 0; i < data::kMatchVariables.size(); ++i) {
        if (data::kMatchVariables[i].name != name) continue;
        set = &variables_[i];
        break;
      }
      return {negated ? Part::kNotIn : Part::kIn, 0, set};
    }
    return {Part::kLiteral, internal::SubtagCode(part)};
  }

  static inline const std::vector<uint64_t> kNoRegions;  // an unknown variable holds no region
  std::vector<std::vector<uint64_t>> variables_;
  Level levels_[3];
  bool languageLevelOnLanguages_ = false;
  std::vector<internal::Lsr> paradigms_;
};

internal::Lsr MaximizedFields(const LanguageTag& tag) {
  return internal::MaximizeLsr(
      {internal::SubtagCode(tag.language), internal::SubtagCode(tag.script), internal::SubtagCode(tag.region)});
}

// The distance of a pair from `level` on, added to `total`, or any figure
// above `limit` once it is clear the distance exceeds it: later levels only add.
int Distance(const Rules& rules, const internal::Lsr& desired, const internal::Lsr& supported, int limit,
             int level = 0, int total = 0) {
  for (; level < 3 && total <= limit; ++level)
    if (Field(desired, level) != Field(supported, level)) total += rules.LevelDistance(level, desired, supported);
  return total;
}

// The cache key: both lists, each as its length and then every element's
// length and bytes, lengths as base-128 varints, so no two pairs of lists
// share a key.
void AppendVarint(std::string& out, size_t n) {
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
}

std::string CacheKey(const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
  std::string key;
  for (const auto* list : {&preferred, &supported}) {
    AppendVarint(key, list->size());
    for (const std::string& s : *list) {
      AppendVarint(key, s.size());
      key += s;
    }
  }
  return key;
}

// Filled once and never emptied: the lists a program matches are few and
// fixed, and a stream of new ones cannot grow it past the limit.
constexpr size_t kMatchCacheLimit = 256;

struct MatchCache {
  std::mutex mu;
  std::unordered_map<std::string, std::string> entries;
};

MatchCache& Cache() {
  static MatchCache* cache = new MatchCache;
  return *cache;
}

// The shared parse: normalized (POSIX names, aliases, "und" names nothing),
// then read back as a tag.
std::optional<LanguageTag> ParseForMatch(std::string_view text) {
  std::string normalized = Normalize(text);
  if (normalized.empty()) return std::nullopt;
  Result<LanguageTag> tag = ParseTag(normalized);
  if (!tag.ok()) return std::nullopt;
  return std::move(*tag);
}

}  // namespace

TagMatch MatchTags(const std::vector<LanguageTag>& preferred, const std::vector<LanguageTag>& supported) {
  const Rules& rules = Rules::Get();
  // Each supported tag is maximized at most once per call; a short list stays on the stack.
  // (Left uninitialised: every entry is written before it is read.)
  constexpr size_t kOnStack = 16;
  alignas(Max) unsigned char local[kOnStack * sizeof(Max)];
  std::vector<Max> heap;
  Max* supportedMax = reinterpret_cast<Max*>(local);
  if (supported.size() > kOnStack) {
    heap.resize(supported.size());
    supportedMax = heap.data();
  }
  // A supported tag is maximized only once a pair with it gets past the
  // language level: most of a list is a different, unrelated language.
  auto ready = [&](size_t s) {
    Max& m = supportedMax[s];
    m.lsr = MaximizedFields(supported[s]);
    m.paradigm = std::find(rules.paradigms().begin(), rules.paradigms().end(), m.lsr) != rules.paradigms().end();
    m.ready = true;
  };
  for (size_t s = 0; s < supported.size(); ++s) {
    uint64_t language = internal::SubtagCode(supported[s].language);
    new (&supportedMax[s]) Max{{language, 0, 0}, false, false};
    if (language == 0 || language == kUnd || !rules.languageLevelOnLanguages()) ready(s);
  }
  TagMatch best;
  int bestWeighted = 0, bestDistance = 0;
  bool bestParadigm = false;
  for (size_t d = 0; d < preferred.size(); ++d) {
    int demotion = kDemotionPerPreferred * static_cast<int>(d);
    // A later preferred entry starts above the best weight so far: none of it can win.
    if (best.index >= 0 && demotion > bestWeighted) break;
    internal::Lsr desired = MaximizedFields(preferred[d]);
    for (size_t s = 0; s < supported.size(); ++s) {
      // Farther than this, a pair is no match or weighs more than the best.
      int limit = kNoMatchDistance - 1;
      if (best.index >= 0) limit = std::min(limit, bestWeighted - demotion);
      Max& m = supportedMax[s];
      int distance = m.lsr.language == desired.language ? 0 : rules.LevelDistance(0, desired, m.lsr);
      if (distance > limit) continue;
      if (!m.ready) ready(s);
      distance = Distance(rules, desired, m.lsr, limit, 1, distance);
      if (distance > limit) continue;
      int weighted = distance + demotion;
      // Equal weights: a paradigm locale ("en-GB" for "en-IN") beats the
      // others; otherwise the earlier preferred, then supported, entry wins.
      bool better = best.index < 0 || weighted < bestWeighted ||
                    (weighted == bestWeighted && supportedMax[s].paradigm && !bestParadigm);
      if (!better) continue;
      best.index = static_cast<int>(s);
      bestWeighted = weighted;
      bestDistance = distance;
      bestParadigm = supportedMax[s].paradigm;
    }
  }
  if (best.index >= 0) best.confidence = ConfidenceOf(bestDistance);
  return best;
}

std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
  MatchCache& cache = Cache();
  std::string key = CacheKey(preferred, supported);
  {
    std::lock_guard lock(cache.mu);
    if (auto it = cache.entries.find(key); it != cache.entries.end()) return it->second;
  }
  std::string result;
  std::vector<LanguageTag> supportedTags;
  std::vector<const std::string*> supportedTexts;
  for (const std::string& s : supported) {
    if (std::optional<LanguageTag> tag = ParseForMatch(s)) {
      supportedTags.push_back(std::move(*tag));
      supportedTexts.push_back(&s);
    }
  }
  std::vector<LanguageTag> preferredTags;
  for (const std::string& p : preferred)
    if (std::optional<LanguageTag> tag = ParseForMatch(p)) preferredTags.push_back(std::move(*tag));
  if (!supportedTags.empty() && !preferredTags.empty()) {
    TagMatch m = MatchTags(preferredTags, supportedTags);
    if (m.index >= 0 && m.confidence >= Confidence::High) result = *supportedTexts[m.index];
  }
  std::lock_guard lock(cache.mu);
  if (cache.entries.size() < kMatchCacheLimit) cache.entries.emplace(std::move(key), result);
  return result;
}

}  // namespace wisp::i18n
