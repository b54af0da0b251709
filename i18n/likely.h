// What number and region lookups need to know about a tag beyond its text:
// its fallback chain and its likely script and region. Internal to i18n/.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "i18n/tag.h"

namespace wisp::i18n::detail {

// A tag of a language, script and region (either may be empty).
LanguageTag Compose(std::string_view language, std::string_view script, std::string_view region);

// The tag, its parent, grandparent, ... (extensions already cut).
std::vector<std::string> FallbackChain(std::string_view tag);

// The script of `tag` as stated, or its most likely one ("" when unknown).
std::string LikelyScript(const LanguageTag& tag);
// The region of `tag` as stated, or its most likely one ("" when unknown).
std::string LikelyRegion(const LanguageTag& tag);
// The usual script of a bare language ("sr" gives "Cyrl"), "" when unknown.
std::string UsualScript(std::string_view language);

}  // namespace wisp::i18n::detail
