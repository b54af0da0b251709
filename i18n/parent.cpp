// Fallback parents, chains, text direction and the pseudo-locale test.
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/tag.h"
#include "i18n/tag_data.h"

namespace wisp::i18n {
namespace {

// ISO 15924 scripts written right to left. Set by hand rather than taken from
// CLDR's script metadata, which lacks Aran (Nastaliq, written like Arab) and
// carries scripts this list leaves out.
constexpr std::array<std::string_view, 36> kRightToLeftScripts = {
    "Adlm", "Arab", "Aran", "Armi", "Avst", "Chrs", "Cprt", "Elym", "Hatr", "Hebr", "Hung", "Khar",
    "Lydi", "Mand", "Mani", "Mend", "Merc", "Mero", "Narb", "Nbat", "Nkoo", "Orkh", "Ougr", "Palm",
    "Phli", "Phlp", "Phnx", "Prti", "Rohg", "Samr", "Sarb", "Sogd", "Sogo", "Syrc", "Thaa", "Yezi",
};
static_assert(std::is_sorted(kRightToLeftScripts.begin(), kRightToLeftScripts.end()));

std::string NormalizedBase(std::string_view tag) { return CutExtensions(Normalize(tag)); }

bool IsFourLetters(std::string_view s) {
  return s.size() == 4 && std::all_of(s.begin(), s.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
}

// The parent of a tag that is already normalized and cut.
std::string ParentOf(const std::string& tag) {
  if (tag.empty()) return {};
  auto row = std::lower_bound(data::kParents.begin(), data::kParents.end(), tag,
                              [](const data::ParentRow& r, const std::string& t) { return r.tag < t; });
  if (row != data::kParents.end() && row->tag == tag) return std::string(row->parent);
  size_t dash = tag.find('-');
  if (dash == std::string::npos) return {};
  std::string_view rest = std::string_view(tag).substr(dash + 1);
  if (IsFourLetters(rest)) {
    // Another script than the language's usual one is a different writing
    // system: it falls back to the root, not to the bare language.
    LanguageTag language;
    language.language = tag.substr(0, dash);
    Subtag usual = Script(language);
    if (usual.confidence != Confidence::No && usual.value != rest) return {};
  }
  return tag.substr(0, tag.rfind('-'));
}

}  // namespace

std::string Parent(std::string_view tag) { return ParentOf(NormalizedBase(tag)); }

std::vector<std::string> Chain(std::string_view tag) {
  constexpr size_t kMaxChain = 8;
  std::vector<std::string> chain;
  for (std::string t = NormalizedBase(tag); !t.empty() && chain.size() < kMaxChain; t = ParentOf(t)) chain.push_back(t);
  return chain;
}

bool Direction(std::string_view tag) {
  std::string normalized = Normalize(tag);
  if (normalized.empty()) return false;
  Result<LanguageTag> parsed = ParseTag(normalized);
  if (!parsed.ok()) return false;
  Subtag script = Script(*parsed);
  if (script.confidence == Confidence::No) return false;
  return std::binary_search(kRightToLeftScripts.begin(), kRightToLeftScripts.end(), script.value);
}

bool IsPseudo(std::string_view tag) {
  std::string base = NormalizedBase(tag);
  return base == "en-XA" || base == "ar-XB";
}

}  // namespace wisp::i18n
