// The language-tag tables generated from the pinned CLDR release
// (i18n/gen/tables/tags.mjs): likely subtags, aliases, explicit parents and
// language-matching distances. All sorted for bisection where they are looked
// up by key.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace wisp::i18n::data {

struct ParentRow {
  std::string_view tag;
  std::string_view parent;  // empty: the root
};

struct MatchRule {
  std::string_view desired;    // "nb", "sr-Latn", "en-*-$!enUS", "*"
  std::string_view supported;
  uint8_t distance;
  bool oneway;                 // applies from desired to supported only
};

struct MatchVariable {
  std::string_view name;       // without the "$"
  std::string_view regions;    // space separated, sorted
};

#include "i18n/data/tags.inc"

// The value stored under `key` in a blob table ("key:value\0" entries sorted
// by key, at the given offsets), or nothing.
template <size_t N>
std::optional<std::string_view> Lookup(const char* text, const std::array<uint32_t, N>& offsets, std::string_view key) {
  // Compares an entry's key (up to its ':') with `key` in one pass, without
  // measuring the entry first: <0, 0 or >0 as it sorts before, equal to or
  // after `key`, as the two texts would compare.
  auto compare = [text, key](uint32_t at) {
    const char* entry = text + at;
    for (size_t i = 0;; ++i) {
      bool ended = entry[i] == ':' || entry[i] == '\0';
      if (i == key.size()) return ended ? 0 : 1;
      if (ended) return -1;
      auto e = static_cast<unsigned char>(entry[i]), k = static_cast<unsigned char>(key[i]);
      if (e != k) return e < k ? -1 : 1;
    }
  };
  auto it = std::lower_bound(offsets.begin(), offsets.end(), key,
                             [&](uint32_t at, std::string_view) { return compare(at) < 0; });
  if (it == offsets.end() || compare(*it) != 0) return std::nullopt;
  std::string_view entry(text + *it);
  return entry.substr(entry.find(':') + 1);
}

}  // namespace wisp::i18n::data
