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
  auto keyAt = [text](uint32_t at) {
    std::string_view entry(text + at);
    return entry.substr(0, entry.find(':'));
  };
  auto it = std::lower_bound(offsets.begin(), offsets.end(), key,
                             [&](uint32_t at, std::string_view k) { return keyAt(at) < k; });
  if (it == offsets.end() || keyAt(*it) != key) return std::nullopt;
  std::string_view entry(text + *it);
  return entry.substr(entry.find(':') + 1);
}

}  // namespace wisp::i18n::data
