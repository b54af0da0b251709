#pragma once
// BCP 47 language tags: the well-formedness check, case canonicalisation, and
// `Normalize`, which turns whatever a caller, a file name, the environment or
// the operating system hands us ("en_US.UTF-8", "sr@latin", "C") into the one
// canonical text that every catalog and formatter keys on.
//
// Any thread. `Normalize` keeps a small cache of its own (see tag.cpp).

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
// fails with "i18n: <reason> at offset <byte> of <quoted text>".
Result<LanguageTag> ParseTag(std::string_view text);

// The canonical text of a tag, or empty when `tag` names no language: empty,
// "C", "POSIX", "und", or not a tag at all. POSIX locale names are accepted:
// the codeset after "." is dropped, "_" reads as "-", and a script modifier
// after "@" ("latin", "cyrillic", ...) becomes the script subtag.
std::string Normalize(std::string_view tag);

}  // namespace wisp::i18n
