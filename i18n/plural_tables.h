#pragma once
// The generated plural tables (i18n/gen/tables/plurals.mjs): the sorted
// language → family tables and the compiled rule of every family. plural.cpp
// serves them through plural.h; tests look at them directly.

#include <array>
#include <cstdint>
#include <string_view>

#include "i18n/plural.h"

namespace wisp::i18n::data {

// One row of a language table: the tag (at most 8 bytes, NUL-padded, so the
// table holds no pointers) and its family.
struct PluralTag {
  char tag[9];
  uint8_t family;
  constexpr std::string_view Tag() const { return std::string_view(tag); }
};

#include "i18n/data/plurals.inc"

}  // namespace wisp::i18n::data
