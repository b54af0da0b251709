// The locales the formatting data covers, as generated from the pinned CLDR
// release (i18n/gen). The root is not listed: it is the fallback of them all.
#pragma once

#include <array>
#include <string_view>

namespace wisp::i18n::data {
#include "i18n/data/locales.inc"
}  // namespace wisp::i18n::data
