// Alias canonicalisation and likely subtags, over the generated CLDR tables.
#include <algorithm>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/ascii.h"
#include "i18n/likely_fast.h"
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
  candidates.reserve(8);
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
    if (!r.ok()) continue;  // every replacement in CLDR 48 is well-formed; one that is not is skipped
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

// The likely-subtags table as a hash index over integer keys, built once on
// first use. A row's key is kept by position (language, second subtag, third
// subtag) exactly as the text key reads, so a lookup finds what a lookup of
// the joined text would. Languages, scripts and regions in the table are at
// most 3, 4 and 3 characters, which lets a key fit in two words.
class LikelyIndex {
 public:
  static const LikelyIndex& Get() {
    static const LikelyIndex* index = new LikelyIndex;
    return *index;
  }

  // The row for language-second-third (0 for an absent subtag), or null.
  const internal::Lsr* Find(uint64_t language, uint64_t second, uint64_t third) const {
    if (language >> 24 || second >> 32 || third >> 24) return nullptr;  // longer than any key
    uint64_t k0 = language | third << 24;
    uint64_t hash = Hash(k0, second);
    uint16_t check = Check(hash);
    for (size_t slot = hash >> (64 - kBits);; slot = (slot + 1) & kMask) {
      Slot at = slots_[slot];
      if (at.row == kEmpty) return nullptr;
      if (at.check != check) continue;  // most misses end here, without a look at the row
      const Row& row = rows_[at.row];
      if (row.k0 == k0 && row.k1 == second) return &row.value;
    }
  }

 private:
  static constexpr size_t kBits = 14;
  static constexpr size_t kMask = (size_t{1} << kBits) - 1;
  static constexpr uint16_t kEmpty = 0xFFFF;
  static_assert(data::kLikelyOffsets.size() < kEmpty && data::kLikelyOffsets.size() * 3 / 2 < kMask,
                "the likely-subtags index needs more room");

  struct Row {
    uint64_t k0;  // language | third subtag << 24
    uint64_t k1;  // second subtag
    internal::Lsr value;
  };

  // A slot: the row's index and some other bits of its key's hash.
  struct Slot {
    uint16_t row = kEmpty;
    uint16_t check = 0;
  };

  static uint64_t Hash(uint64_t k0, uint64_t k1) { return k0 * 0x9E3779B97F4A7C15ull ^ k1 * 0xC2B2AE3D27D4EB4Full; }
  static uint16_t Check(uint64_t hash) { return static_cast<uint16_t>(hash >> 16); }

  LikelyIndex() {
    rows_.reserve(data::kLikelyOffsets.size());
    for (uint32_t offset : data::kLikelyOffsets) {
      std::string_view entry(data::kLikelyText + offset);
      size_t colon = entry.find(':');
      std::vector<std::string> key = Split(entry.substr(0, colon), '-');
      // The value as the text lookup read it: the language put back when the
      // table left it out (values that start with a script), then parsed.
      std::string text(entry.substr(colon + 1));
      if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text = key[0] + "-" + text;
      Result<LanguageTag> value = ParseTag(text);
      if (!value.ok() || key.size() > 3) continue;  // never in CLDR 48; such a row reads as absent
      Row row{internal::SubtagCode(key[0]), key.size() > 1 ? internal::SubtagCode(key[1]) : 0,
              {internal::SubtagCode(value->language), internal::SubtagCode(value->script),
               internal::SubtagCode(value->region)}};
      if (key.size() > 2) row.k0 |= internal::SubtagCode(key[2]) << 24;
      uint64_t hash = Hash(row.k0, row.k1);
      size_t slot = hash >> (64 - kBits);
      while (slots_[slot].row != kEmpty) slot = (slot + 1) & kMask;
      slots_[slot] = {static_cast<uint16_t>(rows_.size()), Check(hash)};
      rows_.push_back(row);
    }
  }

  Slot slots_[kMask + 1];
  std::vector<Row> rows_;
};

// The same search on text fields, for the public entry points.
struct Likely {
  LanguageTag tag;
  Confidence confidence = Confidence::No;
  bool found = false;
};

internal::Lsr CodesOf(const LanguageTag& tag) {
  return {internal::SubtagCode(tag.language), internal::SubtagCode(tag.script), internal::SubtagCode(tag.region)};
}

Likely FindLikely(const LanguageTag& tag) {
  internal::LikelyLsr found = internal::FindLikelyLsr(CodesOf(tag));
  if (!found.found) return {};
  Likely out;
  out.tag.language = internal::SubtagText(found.value.language);
  out.tag.script = internal::SubtagText(found.value.script);
  out.tag.region = internal::SubtagText(found.value.region);
  out.confidence = found.confidence;
  out.found = true;
  return out;
}

}  // namespace

namespace internal {

constexpr uint64_t kUnd = SubtagCode("und");

LikelyLsr FindLikelyLsr(const Lsr& tag) {
  const LikelyIndex& index = LikelyIndex::Get();
  uint64_t language = tag.language == 0 ? kUnd : tag.language;
  // The most specific key first: language-script-region, language-region,
  // language-script, language.
  const Lsr* row = nullptr;
  bool bare = false;
  if (tag.script != 0 && tag.region != 0) row = index.Find(language, tag.script, tag.region);
  if (!row && tag.region != 0) row = index.Find(language, tag.region, 0);
  if (!row && tag.script != 0) row = index.Find(language, tag.script, 0);
  if (!row) {
    row = index.Find(language, 0, 0);
    bare = true;
  }
  if (!row) return {};
  Confidence c = language != kUnd ? Confidence::High : bare ? Confidence::No : Confidence::Low;
  return {*row, c, true};
}

Lsr MaximizeLsr(const Lsr& tag) {
  // A tag that names all three already keeps them all.
  if (tag.language != 0 && tag.language != kUnd && tag.script != 0 && tag.region != 0) return tag;
  LikelyLsr likely = FindLikelyLsr(tag);
  if (!likely.found) return tag;
  Lsr out = tag;
  if (out.language == 0 || out.language == kUnd) out.language = likely.value.language;
  if (out.script == 0) out.script = likely.value.script;
  if (out.region == 0) out.region = likely.value.region;
  return out;
}

}  // namespace internal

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
  internal::Lsr codes = CodesOf(tag);
  internal::Lsr max = internal::MaximizeLsr(codes);
  LanguageTag out = tag;
  if (max.language != codes.language) out.language = internal::SubtagText(max.language);
  if (max.script != codes.script) out.script = internal::SubtagText(max.script);
  if (max.region != codes.region) out.region = internal::SubtagText(max.region);
  return out;
}

Subtag TagLanguage(const LanguageTag& tag) {
  if (!tag.language.empty() && tag.language != "und") return {tag.language, Confidence::Exact};
  Likely likely = FindLikely(tag);
  if (likely.confidence == Confidence::No) return {"und", Confidence::No};
  return {likely.tag.language, likely.confidence};
}

Subtag TagScript(const LanguageTag& tag) {
  if (!tag.script.empty()) return {tag.script, Confidence::Exact};
  Likely likely = FindLikely(tag);
  if (likely.confidence == Confidence::No) return {"Zzzz", Confidence::No};
  return {likely.tag.script, likely.confidence};
}

Subtag TagRegion(const LanguageTag& tag) {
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
