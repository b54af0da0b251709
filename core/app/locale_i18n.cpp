#include "core/app/locale_i18n.h"

#include <array>
#include <mutex>

#include "base/ascii.h"
#include "i18n/tag.h"

namespace wisp::locale_i18n {
namespace {

// ISO 15924 codes of the scripts written right to left, lower-cased.
constexpr std::array<std::string_view, 36> kRightToLeftScripts = {
    "adlm", "arab", "aran", "armi", "avst", "chrs", "cprt", "elym", "hatr", "hebr", "hung", "khar",
    "lydi", "mand", "mani", "mend", "merc", "mero", "narb", "nbat", "nkoo", "orkh", "ougr", "palm",
    "phli", "phlp", "phnx", "prti", "rohg", "samr", "sarb", "sogd", "sogo", "syrc", "thaa", "yezi"};

// Languages whose most likely script is one of those, whatever the region.
constexpr std::array<std::string_view, 27> kRightToLeftLanguages = {
    "ar",  "arc", "bal", "bqi", "ckb", "dv",  "fa",  "glk", "he",  "iw",  "khw", "ks",  "lrc", "mzn",
    "nqo", "pnb", "prs", "ps",  "rhg", "sd",  "sdh", "skr", "syr", "ug",  "ur",  "yi",  "ji"};

// Language and region pairs whose most likely script is Arabic although the
// language alone is written left to right.
constexpr std::array<std::string_view, 6> kRightToLeftRegions = {"az-iq", "az-ir", "kk-cn",
                                                                 "ky-cn", "pa-pk", "uz-af"};

template <size_t N>
bool Contains(const std::array<std::string_view, N>& list, std::string_view s) {
  for (std::string_view item : list)
    if (item == s) return true;
  return false;
}

std::vector<std::string> Subtags(std::string_view tag) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= tag.size();) {
    size_t end = std::min(tag.find_first_of("-_", start), tag.size());
    parts.push_back(AsciiLower(tag.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

std::mutex& FuncLock() {
  static auto* mu = new std::mutex;
  return *mu;
}

std::function<std::string()>& Func() {
  static auto* fn = new std::function<std::string()>;
  return *fn;
}

}  // namespace

std::string Normalize(std::string_view tag) { return i18n::Normalize(tag); }

bool IsPseudo(std::string_view tag) { return tag == "en-XA" || tag == "ar-XB"; }

std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported) {
  // Exact tags first, in the user's order; then the same language, preferring a
  // supported tag that names the language alone.
  for (const auto& p : preferred) {
    std::string want = AsciiLower(Normalize(p));
    if (want.empty()) continue;
    for (const auto& s : supported)
      if (AsciiLower(Normalize(s)) == want) return s;
  }
  for (const auto& p : preferred) {
    std::string want = Subtags(Normalize(p))[0];
    if (want.empty()) continue;
    const std::string* found = nullptr;
    for (const auto& s : supported) {
      auto parts = Subtags(Normalize(s));
      if (parts[0] != want) continue;
      if (parts.size() == 1) return s;
      if (!found) found = &s;
    }
    if (found) return *found;
  }
  return {};
}

bool Direction(std::string_view tag) {
  if (tag == "ar-XB") return true;
  if (tag == "en-XA") return false;
  auto parts = Subtags(tag);
  const std::string& language = parts[0];
  if (language.size() < 2 || language.size() > 8) return false;
  std::string_view next = parts.size() > 1 ? std::string_view(parts[1]) : std::string_view();
  if (next.size() == 4) return Contains(kRightToLeftScripts, next);  // an explicit script decides
  if (Contains(kRightToLeftLanguages, language)) return true;
  return next.size() == 2 && Contains(kRightToLeftRegions, language + "-" + std::string(next));
}

int64_t FirstWeekday(std::string_view) { return 1; }

int64_t HourCycle(std::string_view) { return 24; }

platform::Texts FrameworkTexts(const std::string&) { return platform::DefaultTexts(); }

bool FrameworkHasLanguage(const std::string& tag) { return tag == "en"; }

void SetLocaleFunc(std::function<std::string()> fn) {
  std::lock_guard lock(FuncLock());
  Func() = std::move(fn);
}

}  // namespace wisp::locale_i18n
