// libFuzzer target: arbitrary text into the language-tag layer. Lines of the
// input are tags (or POSIX locale names); the first half of them is matched as
// preferred against the second half as supported. Nothing may crash, and
// every answer must be stable: a normalized tag normalizes to itself and
// parses back to the same text, chains stay within 8 entries, and Match
// answers with one of the supported entries or nothing.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "i18n/pseudo.h"
#include "i18n/tag.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

void OneTag(std::string_view text) {
  using namespace wisp::i18n;
  std::string normalized = Normalize(text);
  Check(Normalize(normalized) == normalized);
  if (!normalized.empty()) {
    wisp::Result<LanguageTag> tag = ParseTag(normalized);
    Check(tag.ok() && tag->String() == normalized);
    LanguageTag max = Maximize(*tag);
    Check(ParseTag(max.String()).ok());
    (void)Language(*tag);
    (void)Script(*tag);
    (void)Region(*tag);
  }
  if (wisp::Result<LanguageTag> canonical = ParseCanonical(text); canonical.ok()) (void)Maximize(*canonical).String();
  std::vector<std::string> chain = Chain(text);
  Check(chain.size() <= 8);
  Check(chain.empty() == normalized.empty());
  (void)Parent(text);
  (void)Direction(text);
  if (std::unique_ptr<PseudoMethod> pseudo = PseudoFor(text)) (void)pseudo->Wrap(pseudo->Text(text) + pseudo->Placeholder(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  for (size_t start = 0; start <= input.size() && lines.size() < 64;) {
    size_t end = input.find('\n', start);
    if (end == std::string_view::npos) end = input.size();
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  for (const std::string& line : lines) OneTag(line);
  std::vector<std::string> preferred(lines.begin(), lines.begin() + lines.size() / 2);
  std::vector<std::string> supported(lines.begin() + lines.size() / 2, lines.end());
  std::string match = wisp::i18n::Match(preferred, supported);
  bool found = match.empty();
  for (const std::string& s : supported) found = found || s == match;
  Check(found);
  return 0;
}
