// Stand-in until the language-tag library's chain and likely subtags land:
// fallback by cutting the last subtag, and only what the tag itself states.
#include "i18n/likely.h"

namespace wisp::i18n::detail {

LanguageTag Compose(std::string_view language, std::string_view script, std::string_view region) {
  LanguageTag tag;
  tag.language = language;
  tag.script = script;
  tag.region = region;
  return tag;
}

std::vector<std::string> FallbackChain(std::string_view tag) {
  std::vector<std::string> chain;
  std::string current(tag);
  while (!current.empty() && chain.size() < 8) {
    chain.push_back(current);
    size_t dash = current.rfind('-');
    current = dash == std::string::npos ? std::string() : current.substr(0, dash);
  }
  return chain;
}

std::string LikelyScript(const LanguageTag& tag) { return tag.script; }
std::string LikelyRegion(const LanguageTag& tag) { return tag.region; }
std::string UsualScript(std::string_view) { return {}; }

}  // namespace wisp::i18n::detail
