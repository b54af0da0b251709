// Alias canonicalisation and likely subtags, over the generated CLDR tables.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "i18n/tag.h"
#include "i18n/tag_data.h"

namespace wisp::i18n {
namespace {

std::optional<std::string_view> LanguageAlias(std::string_view key) {
  return data::Lookup(data::kLanguageAliasText, data::kLanguageAliasOffsets, key);
}

std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  for (size_t start = 0;;) {
    size_t at = s.find(sep, start);
    out.emplace_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return out;
    start = at + 1;
  }
}

std::string Join(const std::vector<std::string>& parts, std::string_view sep) {
  std::string out;
  for (const std::string& p : parts) {
    if (!out.empty()) out += sep;
    out += p;
  }
  return out;
}

// One language alias applied, the most specific key first: language with its
// extlangs (and script), language with its variants, language with region,
// language alone; "und" in a key stands for any language. The subtags the key
// names are replaced by the replacement's; other fields of the tag win over the
// replacement's ("sh-Cyrl" stays Cyrillic). Returns whether anything changed.
bool ApplyLanguageAlias(LanguageTag& tag) {
  struct Candidate {
    std::string key;
    bool extlangs = false, script = false, region = false;
    std::vector<std::string> variants;
  };
  std::vector<Candidate> candidates;
  for (const std::string& language : {tag.language, std::string("und")}) {
    if (!tag.extlangs.empty()) {
      std::string base = language + "-" + Join(tag.extlangs, "-");
      if (!tag.script.empty()) candidates.push_back({base + "-" + AsciiLower(tag.script), true, true, false, {}});
      candidates.push_back({base, true, false, false, {}});
    }
    if (tag.variants.size() > 1) candidates.push_back({language + "-" + Join(tag.variants, "-"), false, false, false, tag.variants});
    for (const std::string& v : tag.variants) candidates.push_back({language + "-" + v, false, false, false, {v}});
    if (!tag.region.empty()) candidates.push_back({language + "-" + AsciiLower(tag.region), false, false, true, {}});
    if (language != "und") candidates.push_back({language, false, false, false, {}});
    if (tag.language == "und") break;
  }
  for (const Candidate& c : candidates) {
    std::optional<std::string_view> replacement = LanguageAlias(c.key);
    if (!replacement) continue;
    Result<LanguageTag> r = ParseTag(*replacement);
    if (!r.ok()) continue;  // the generator checks that every replacement parses
    LanguageTag out = tag;
    if (r->language != "und") out.language = r->language;
    if (c.extlangs) out.extlangs.clear();
    if (c.script || out.script.empty()) out.script = r->script;
    if (c.region || out.region.empty()) out.region = r->region;
    std::erase_if(out.variants, [&](const std::string& v) {
      return std::find(c.variants.begin(), c.variants.end(), v) != c.variants.end();
    });
    for (const std::string& v : r->variants)
      if (std::find(out.variants.begin(), out.variants.end(), v) == out.variants.end()) out.variants.push_back(v);
    if (out.privateUse.empty()) out.privateUse = r->privateUse;
    if (out == tag) return false;
    tag = std::move(out);
    return true;
  }
  return false;
}

// A region alias that names several successors ("SU") resolves to the one the
// tag's language most likely uses, else the first listed.
void ApplyRegionAlias(LanguageTag& tag) {
  if (tag.region.empty()) return;
  std::optional<std::string_view> to = data::Lookup(data::kRegionAliasText, data::kRegionAliasOffsets, tag.region);
  if (!to) return;
  std::vector<std::string> choices = Split(*to, ' ');
  std::string pick = choices.front();
  if (choices.size() > 1) {
    LanguageTag probe;
    probe.language = tag.language;
    probe.script = tag.script;
    std::string likely = Maximize(probe).region;
    if (std::find(choices.begin(), choices.end(), likely) != choices.end()) pick = likely;
  }
  tag.region = pick;
}

// The likely-subtags value for `key`, with the language put back when the
// table left it out (values that start with a script).
std::optional<LanguageTag> LikelyFor(std::string_view key) {
  std::optional<std::string_view> value = data::Lookup(data::kLikelyText, data::kLikelyOffsets, key);
  if (!value) return std::nullopt;
  std::string text(*value);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text = std::string(key.substr(0, key.find('-'))) + "-" + text;
  Result<LanguageTag> tag = ParseTag(text);
  if (!tag.ok()) return std::nullopt;
  return std::move(*tag);
}

// Likely subtags of language/script/region, and how specific the row that
// gave them was: the universal default "und" alone is No, a row keyed on
// "und" with a script or region is Low, a row keyed on the language is High.
struct Likely {
  LanguageTag tag;
  Confidence confidence = Confidence::No;
  bool found = false;
};

Likely FindLikely(const LanguageTag& tag) {
  std::string language = tag.language.empty() ? "und" : tag.language;
  std::vector<std::string> keys;
  if (!tag.script.empty() && !tag.region.empty()) keys.push_back(language + "-" + tag.script + "-" + tag.region);
  if (!tag.region.empty()) keys.push_back(language + "-" + tag.region);
  if (!tag.script.empty()) keys.push_back(language + "-" + tag.script);
  keys.push_back(language);
  for (const std::string& key : keys) {
    if (std::optional<LanguageTag> found = LikelyFor(key)) {
      Confidence c = language != "und" ? Confidence::High : key == "und" ? Confidence::No : Confidence::Low;
      return {std::move(*found), c, true};
    }
  }
  return {};
}

}  // namespace

void Canonicalize(LanguageTag& tag) {
  if (tag.language.empty()) return;  // private use only
  for (int i = 0; i < 8 && ApplyLanguageAlias(tag); ++i) {
  }
  if (!tag.extlangs.empty()) {
    // The extlang form names the same language as the extlang alone.
    tag.language = tag.extlangs.front();
    tag.extlangs.clear();
    for (int i = 0; i < 8 && ApplyLanguageAlias(tag); ++i) {
    }
  }
  if (!tag.script.empty())
    if (auto to = data::Lookup(data::kScriptAliasText, data::kScriptAliasOffsets, tag.script)) tag.script = std::string(*to);
  ApplyRegionAlias(tag);
  for (std::string& v : tag.variants)
    if (auto to = data::Lookup(data::kVariantAliasText, data::kVariantAliasOffsets, v)) v = std::string(*to);
  std::sort(tag.variants.begin(), tag.variants.end());
  tag.variants.erase(std::unique(tag.variants.begin(), tag.variants.end()), tag.variants.end());
}

Result<LanguageTag> ParseCanonical(std::string_view text) {
  Result<LanguageTag> tag = ParseTag(text);
  if (!tag.ok()) {
    // Irregular legacy tags are whole-text aliases ("i-klingon" -> "tlh").
    std::optional<std::string_view> replacement = LanguageAlias(AsciiLower(text));
    if (!replacement) return tag;
    tag = ParseTag(*replacement);
    if (!tag.ok()) return tag;
  }
  Canonicalize(*tag);
  return tag;
}

LanguageTag Maximize(const LanguageTag& tag) {
  if (tag.language.empty() && tag.privateUse.size() > 0) return tag;
  Likely likely = FindLikely(tag);
  if (!likely.found) return tag;
  LanguageTag out = tag;
  if (out.language.empty() || out.language == "und") out.language = likely.tag.language;
  if (out.script.empty()) out.script = likely.tag.script;
  if (out.region.empty()) out.region = likely.tag.region;
  return out;
}

Subtag Language(const LanguageTag& tag) {
  if (!tag.language.empty() && tag.language != "und") return {tag.language, Confidence::Exact};
  Likely likely = FindLikely(tag);
  if (likely.confidence == Confidence::No) return {"und", Confidence::No};
  return {likely.tag.language, likely.confidence};
}

Subtag Script(const LanguageTag& tag) {
  if (!tag.script.empty()) return {tag.script, Confidence::Exact};
  Likely likely = FindLikely(tag);
  if (likely.confidence == Confidence::No) return {"Zzzz", Confidence::No};
  return {likely.tag.script, likely.confidence};
}

Subtag Region(const LanguageTag& tag) {
  if (!tag.region.empty()) return {tag.region, Confidence::Exact};
  Likely likely = FindLikely(tag);
  if (likely.confidence == Confidence::No) return {"ZZ", Confidence::No};
  // A language is spoken in many places: a guessed region is at best Low.
  return {likely.tag.region, std::min(likely.confidence, Confidence::Low)};
}

Result<LanguageTag> Compose(std::string_view language, std::string_view script, std::string_view region) {
  std::string text(language);
  if (!script.empty()) text += "-" + std::string(script);
  if (!region.empty()) text += "-" + std::string(region);
  Result<LanguageTag> tag = ParseCanonical(text);
  if (!tag.ok()) return tag;
  if (!tag->variants.empty() || !tag->extensions.empty() || !tag->privateUse.empty() || !tag->extlangs.empty())
    return Errorf("i18n: {} is not a language, script and region", text);
  return tag;
}

}  // namespace wisp::i18n
