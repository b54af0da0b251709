#include "core/window/page_settings.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

#include "base/ascii.h"
#include "base/env.h"
#include "core/app/app.h"
#include "core/app/dev_mode.h"
#include "platform/backend.h"

namespace wisp {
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

std::string AccentText(platform::Color c) {
  char buf[10];
  if (c.A == 255) {
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x", c.R, c.G, c.B);
  } else {
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", c.R, c.G, c.B, c.A);
  }
  return buf;
}

}  // namespace

Preferences PagePreferencesOf(const platform::Preferences& prefs) {
  Preferences out;
  if (prefs.Accent.A != 0) out.accent = AccentText(prefs.Accent);
  out.reduceMotion = prefs.ReduceMotion;
  out.reduceTransparency = prefs.ReduceTransparency;
  out.highContrast = prefs.HighContrast;
  out.textScale = prefs.TextScale > 0 ? prefs.TextScale : 1;
  return out;
}

Preferences CurrentPagePreferences() { return PagePreferencesOf(App().Backend().Theme().Preferences()); }

bool IsRightToLeftTag(std::string_view tag) {
  std::vector<std::string> parts;
  for (size_t start = 0; start <= tag.size();) {
    size_t end = std::min(tag.find_first_of("-_", start), tag.size());
    parts.push_back(AsciiLower(tag.substr(start, end - start)));
    start = end + 1;
  }
  const std::string& language = parts[0];
  if (language.size() < 2 || language.size() > 8) return false;
  std::string_view next = parts.size() > 1 ? std::string_view(parts[1]) : std::string_view();
  if (next.size() == 4) return Contains(kRightToLeftScripts, next);  // an explicit script decides
  if (Contains(kRightToLeftLanguages, language)) return true;
  return next.size() == 2 && Contains(kRightToLeftRegions, language + "-" + std::string(next));
}

std::string AppDirection(std::string_view locale) {
  std::string forced = GetEnv("WISP_DIRECTION");
  if (forced == "ltr" || forced == "rtl") return forced;
  return IsRightToLeftTag(locale) ? "rtl" : "ltr";
}

}  // namespace wisp
