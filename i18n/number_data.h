// The generated number, week and hour tables (i18n/gen/tables/numbers.mjs and
// week.mjs). Internal to i18n/: callers use number.h and region.h.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace wisp::i18n::data {
#include "i18n/data/number_data.inc"
#include "i18n/data/week_data.inc"
}  // namespace wisp::i18n::data
