#pragma once
// BCP 47 language tags: the well-formedness check, case canonicalisation, and
// `Normalize`, which turns whatever a caller, a file name, the environment or
// the operating system hands us ("en_US.UTF-8", "sr@latin", "C") into the one
// canonical text that every catalog and formatter keys on.
//
// Around them: likely subtags (`Maximize`, `Language`, `Script`, `Region`),
// alias canonicalisation (`Canonicalize`, `ParseCanonical`), matching a list
// of preferred tags against supported ones (`Match`), fallback chains
// (`Parent`, `Chain`), text direction (`Direction`) and the pseudo locales
// (`IsPseudo`; the transformations are in pseudo.h). The data is generated
// from the pinned CLDR release (i18n/gen/tables/tags.mjs).
//
// Any thread. `Normalize` and `Match` keep small bounded caches of their own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::i18n {

// One extension: its singleton ('u', 't', ...) and its subtags in order.
struct Extension {
  char singleton = 0;
  std::vector<std::string> subtags;
  bool operator==(const Extension&) const = default;
};

// One -u- keyword: a two-character key and its (possibly empty) type subtags.
struct Keyword {
  std::string key;
  std::vector<std::string> types;
  bool operator==(const Keyword&) const = default;
};

// A well-formed tag, every subtag already in canonical case: language and
// extlangs lower case, script title case, region upper case, the rest lower.
struct LanguageTag {
  std::string language;                // empty only for a private-use-only tag ("x-foo")
  std::vector<std::string> extlangs;   // at most three
  std::string script;
  std::string region;
  std::vector<std::string> variants;
  std::vector<Extension> extensions;   // sorted by singleton; the -u- one is also split below
  std::vector<std::string> attributes; // -u- attributes, in order
  std::vector<Keyword> keywords;       // -u- keywords, sorted by key
  std::vector<std::string> privateUse; // the subtags after "x"

  // The canonical text: subtags joined by "-" in the order above.
  std::string String() const;
  bool operator==(const LanguageTag&) const = default;
};

// Parses `text` as a BCP 47 tag ("-" separated, any case). A malformed tag
// fails with "i18n: <reason> at offset <byte> of <quoted text>". Only the
// syntax and the case are canonical; see ParseCanonical for the aliases.
Result<LanguageTag> ParseTag(std::string_view text);

// Replaces deprecated and legacy codes by their successors (languages such as
// "iw" -> "he", "sh" -> "sr-Latn", extlang forms "zh-yue" -> "yue"; regions
// such as "SU" -> "RU", picking the language's likely one among several;
// scripts; variants, which are also sorted). Scripts that are written stay.
void Canonicalize(LanguageTag& tag);

// ParseTag with the default canonicalisation, also accepting the irregular
// legacy tags ("i-klingon", "en-GB-oed") that are not well-formed otherwise.
Result<LanguageTag> ParseCanonical(std::string_view text);

// How sure a value is: Exact when the tag says so; High when likely subtags
// inferred it from a row for the tag's own language; Low from a row for "und"
// with a script or region (and for any region guessed from a language, as a
// language is spoken in many places); No when nothing is known.
enum class Confidence : uint8_t { No, Low, High, Exact };

// A subtag with the confidence it was found with. With No (nothing known, or
// only the universal default of likely subtags) `value` is "und", "Zzzz" or "ZZ".
struct Subtag {
  std::string value;
  Confidence confidence = Confidence::No;
  bool operator==(const Subtag&) const = default;
};

// Adds the likely script and region, and a language for "und" ("zh-TW" ->
// "zh-Hant-TW", "und-Cyrl" -> "ru-Cyrl-RU"). Variants and extensions stay.
// A tag nothing is known about comes back unchanged.
LanguageTag Maximize(const LanguageTag& tag);

// The tag's language, script and region, each as written (Exact) or inferred
// by likely subtags.
Subtag Language(const LanguageTag& tag);
Subtag Script(const LanguageTag& tag);
Subtag Region(const LanguageTag& tag);

// A tag from its language, script and region (any but the language may be
// empty), checked for well-formedness and canonicalised.
Result<LanguageTag> Compose(std::string_view language, std::string_view script, std::string_view region);

// The canonical text of a tag, or empty when `tag` names no language: empty,
// "C", "POSIX", "und", or not a tag at all. POSIX locale names are accepted:
// the codeset after "." is dropped, "_" reads as "-", and a script modifier
// after "@" ("latin", "cyrillic", ...) becomes the script subtag.
std::string Normalize(std::string_view tag);

// A normalized tag cut before its first singleton subtag ("en-US-u-ca-buddhist"
// -> "en-US"); text without one comes back whole.
std::string CutExtensions(std::string_view tag);

// The matcher itself: the index into `supported` of the best tag for the
// ranked list `preferred`, with how good the match is, or -1 and No.
struct TagMatch {
  int index = -1;
  Confidence confidence = Confidence::No;
};
TagMatch MatchTags(const std::vector<LanguageTag>& preferred, const std::vector<LanguageTag>& supported);

// The entry of `supported`, exactly as written there, that best serves the
// ranked list `preferred`, or empty when none serves with High confidence or
// better. Entries that do not parse are ignored. Cached (256 pairs of lists).
std::string Match(const std::vector<std::string>& preferred, const std::vector<std::string>& supported);

// The canonical parent of a tag for catalog and data fallback ("en-AU" ->
// "en-001", "es-MX" -> "es-419", "sr-Latn" -> ""), or empty at the root.
std::string Parent(std::string_view tag);

// The tag (normalized, extensions cut) followed by its successive parents; at
// most 8 entries, empty for a tag that names no language.
std::vector<std::string> Chain(std::string_view tag);

// True when the tag's script, written or most likely, is written right to left.
bool Direction(std::string_view tag);

// True for the pseudo locales "en-XA" and "ar-XB" (extensions allowed).
bool IsPseudo(std::string_view tag);

}  // namespace wisp::i18n
