// Enhanced language matching over CLDR's languageMatching data: both tags are
// maximized, then their languages, scripts and regions are compared level by
// level; where they differ, the first rule that fits the pair at that level
// adds its distance.
#include <algorithm>
#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "i18n/tag.h"
#include "i18n/tag_data.h"

namespace wisp::i18n {
namespace {

// Each later entry of the preferred list costs this much more than the one
// before it: more than a regional difference, so a user's first language in
// another region still beats their second language exactly.
constexpr int kDemotionPerPreferred = 5;

// Confidence from distance. A different region of the same language (up to
// 5), a near script variant (sr-Latn/sr-Cyrl, 5) and the closely related
// languages CLDR lists (nb/no 1, da/nb 8, Arabic varieties 10 plus region)
// stay below 20: High. A second language a speaker commonly reads (20-49:
// af -> en, ca -> es, a romanised script) is Low. From 50 on, a different
// script or an unrelated language, there is no match.
Confidence ConfidenceOf(int distance) {
  if (distance == 0) return Confidence::Exact;
  if (distance < 20) return Confidence::High;
  if (distance < 50) return Confidence::Low;
  return Confidence::No;
}

struct Max {
  std::string fields[3];  // language, script, region
  bool paradigm = false;
};

Max MaximizedFields(const LanguageTag& tag) {
  LanguageTag base;
  base.language = tag.language;
  base.script = tag.script;
  base.region = tag.region;
  LanguageTag max = Maximize(base);
  return {{max.language, max.script, max.region}, false};
}

const std::vector<Max>& Paradigms() {
  static const std::vector<Max>* paradigms = [] {
    auto* out = new std::vector<Max>;
    for (std::string_view p : data::kParadigmLocales)
      if (Result<LanguageTag> tag = ParseTag(p); tag.ok()) out->push_back(MaximizedFields(*tag));
    return out;
  }();
  return *paradigms;
}

bool InVariable(std::string_view name, std::string_view region) {
  for (const data::MatchVariable& v : data::kMatchVariables) {
    if (v.name != name) continue;
    for (size_t at = 0; at < v.regions.size();) {
      size_t end = std::min(v.regions.find(' ', at), v.regions.size());
      if (v.regions.substr(at, end - at) == region) return true;
      at = end + 1;
    }
    return false;
  }
  return false;
}

bool PartFits(std::string_view pattern, std::string_view value) {
  if (pattern == "*") return true;
  if (pattern.starts_with("$!")) return !InVariable(pattern.substr(2), value);
  if (pattern.starts_with("$")) return InVariable(pattern.substr(1), value);
  return pattern == value;
}

// Whether `pattern` ("en-*-$!enUS") fits the first levels of `tag`.
bool Fits(std::string_view pattern, const Max& tag) {
  for (int level = 0; level < 3; ++level) {
    size_t dash = pattern.find('-');
    if (!PartFits(pattern.substr(0, dash), tag.fields[level])) return false;
    if (dash == std::string_view::npos) return true;
    pattern.remove_prefix(dash + 1);
  }
  return true;
}

int Levels(std::string_view pattern) { return 1 + static_cast<int>(std::count(pattern.begin(), pattern.end(), '-')); }

int LevelDistance(int level, const Max& desired, const Max& supported) {
  for (const data::MatchRule& r : data::kMatchRules) {
    if (Levels(r.desired) != level + 1) continue;
    if ((Fits(r.desired, desired) && Fits(r.supported, supported)) ||
        (!r.oneway && Fits(r.desired, supported) && Fits(r.supported, desired)))
      return r.distance;
  }
  return 0;  // the data ends every level with a catch-all rule
}

int Distance(const Max& desired, const Max& supported) {
  int total = 0;
  for (int level = 0; level < 3; ++level)
    if (desired.fields[level] != supported.fields[level]) total += LevelDistance(level, desired, supported);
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
  std::vector<Max> supportedMax;
  supportedMax.reserve(supported.size());
  for (const LanguageTag& s : supported) {
    Max m = MaximizedFields(s);
    for (const Max& p : Paradigms())
      if (std::equal(std::begin(p.fields), std::end(p.fields), std::begin(m.fields))) m.paradigm = true;
    supportedMax.push_back(std::move(m));
  }
  TagMatch best;
  int bestWeighted = 0, bestDistance = 0;
  bool bestParadigm = false;
  for (size_t d = 0; d < preferred.size(); ++d) {
    Max desired = MaximizedFields(preferred[d]);
    for (size_t s = 0; s < supportedMax.size(); ++s) {
      int distance = Distance(desired, supportedMax[s]);
      if (ConfidenceOf(distance) == Confidence::No) continue;
      int weighted = distance + kDemotionPerPreferred * static_cast<int>(d);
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
