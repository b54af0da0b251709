#pragma once
// The generated plural tables (i18n/gen/tables/plurals.mjs): the sorted
// language → family tables and the compiled rule of every family. plural.cpp
// serves them through plural.h; tests look at them directly.

#include <array>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <string_view>

#include "i18n/plural.h"

namespace wisp::i18n::data {

// One row of a language table: the tag (at most 8 bytes, NUL-padded, so the
// table holds no pointers) and its family. The first 8 bytes read big-endian
// are the row's key: numeric order is byte order, so bisection compares one
// integer per step instead of two strings.
struct PluralTag {
  char tag[9];
  uint8_t family;
  constexpr std::string_view Tag() const { return std::string_view(tag); }
  constexpr uint64_t Key() const {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // One load and a byte swap: this runs at every step of every lookup.
    if (!std::is_constant_evaluated()) {
      uint64_t word;
      std::memcpy(&word, tag, sizeof word);
      return __builtin_bswap64(word);
    }
#endif
    uint64_t key = 0;
    for (size_t i = 0; i < 8; ++i) key = key << 8 | static_cast<unsigned char>(tag[i]);
    return key;
  }
};

// The key of a tag of at most 8 bytes, as a row's first 8 bytes give it.
constexpr uint64_t PluralKey(std::string_view tag) {
  uint64_t key = 0;
  for (size_t i = 0; i < 8; ++i) key = key << 8 | (i < tag.size() ? static_cast<unsigned char>(tag[i]) : 0u);
  return key;
}

#include "i18n/data/plurals.inc"

}  // namespace wisp::i18n::data
