/*
 * Pseudo-localizes text so untranslated or badly laid-out strings stand out, with one of two
 * methods chosen by PseudoFor from the locale. Accents swaps each ASCII letter for an accented
 * look-alike in Text, then Wrap brackets the string and pads it with words. Bidi wraps each run of
 * non-space text in right-to-left marks and an override, and leaves Wrap a plain copy.
 * Accents::Text adds the code points it converts to length, which Wrap reads, so Wrap only pads
 * for the Text calls made before it.
 */
#include "i18n/pseudo.h"

#include <array>

#include "base/utf.h"
#include "i18n/tag.h"

namespace wisp::i18n {
namespace {

// Accented look-alikes of "a".."z" and "A".."Z": still readable, plainly not
// the English source.
constexpr std::array<char32_t, 26> kLowerAccents = {
    U'å', U'ƀ', U'ç', U'ð', U'é', U'ƒ', U'ĝ', U'ĥ', U'î', U'ĵ', U'ķ', U'ļ', U'ɱ',
    U'ñ', U'ö', U'þ', U'ǫ', U'ŕ', U'š', U'ţ', U'û', U'ṽ', U'ŵ', U'ẋ', U'ý', U'ž',
};
constexpr std::array<char32_t, 26> kUpperAccents = {
    U'Å', U'Ɓ', U'Ç', U'Ð', U'É', U'Ƒ', U'Ĝ', U'Ĥ', U'Î', U'Ĵ', U'Ķ', U'Ļ', U'Ṁ',
    U'Ñ', U'Ö', U'Þ', U'Ǫ', U'Ŕ', U'Š', U'Ţ', U'Û', U'Ṽ', U'Ŵ', U'Ẋ', U'Ý', U'Ž',
};

// Translations run longer than English; the padding words make room for that
// visible before any translation exists.
constexpr std::array<std::string_view, 20> kLengtheningWords = {
    "one",    "two",    "three",    "four",     "five",    "six",     "seven",
    "eight",  "nine",   "ten",      "eleven",   "twelve",  "thirteen", "fourteen",
    "fifteen", "sixteen", "seventeen", "eighteen", "nineteen", "twenty",
};

// Unicode White_Space.
bool IsWhiteSpace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Each non-space run becomes RLM, RLO, run, PDF, RLM: the override forces the run right-to-left,
// PDF ends it, and the outer marks keep neighbouring text from taking the run's direction.
constexpr std::string_view kRLM = "\u200F";  // right-to-left mark
constexpr std::string_view kRLO = "\u202E";  // right-to-left override
constexpr std::string_view kPDF = "\u202C";  // pop directional formatting

}  // namespace

// Placeholder text passes through unchanged; only literal text given to Text gets accents and
// counts toward the padding.
std::string Accents::Placeholder(std::string_view s) { return std::string(s); }

std::string Accents::Text(std::string_view s) {
  std::string out;
  // A starting guess: most accented letters take two UTF-8 bytes, but some, such as ṽ and ẋ, take
  // three.
  out.reserve(s.size() * 2);
  for (size_t pos = 0; pos < s.size();) {
    char32_t c = DecodeUTF8(s, &pos);
    if (c >= U'a' && c <= U'z') c = kLowerAccents[c - U'a'];
    else if (c >= U'A' && c <= U'Z') c = kUpperAccents[c - U'A'];
    AppendUTF8(out, c);
    ++length;
  }
  return out;
}

std::string Accents::Wrap(std::string_view s) {
  std::string out = "[";
  out.append(s);
  // About 40 % of the literal text's length, rounded up, in whole words.
  const int64_t needed = (2 * length + 4) / 5;
  int64_t added = 0;
  for (size_t word = 0; added < needed; ++word) {
    std::string_view w = kLengtheningWords[word % kLengtheningWords.size()];
    out += ' ';
    out.append(w);
    added += static_cast<int64_t>(w.size()) + 1;
  }
  out += ']';
  return out;
}

std::string Bidi::Placeholder(std::string_view s) {
  std::string out(kRLM);
  out.append(s);
  out.append(kRLM);
  return out;
}

std::string Bidi::Text(std::string_view s) {
  std::string out;
  for (size_t pos = 0; pos < s.size();) {
    size_t start = pos;
    bool space = IsWhiteSpace(DecodeUTF8(s, &pos));
    size_t end = pos;
    // The increment moves end past each code point of the same kind; on a change, end stays at the
    // start of the differing code point. "ab c" gives two marked runs around a plain space.
    for (size_t next = pos; next < s.size(); end = next) {
      if (IsWhiteSpace(DecodeUTF8(s, &next)) != space) break;
    }
    pos = end;
    std::string_view run = s.substr(start, end - start);
    if (space) {
      out.append(run);
    } else {
      out.append(kRLM).append(kRLO).append(run).append(kPDF).append(kRLM);
    }
  }
  return out;
}

std::string Bidi::Wrap(std::string_view s) { return std::string(s); }

std::unique_ptr<PseudoMethod> PseudoFor(std::string_view locale) {
  if (!IsPseudo(locale)) return nullptr;
  // A locale for which IsPseudo is true gets Bidi only when it reduces to exactly "ar-XB" after
  // normalizing and cutting extensions; every other pseudo locale gets Accents.
  if (CutExtensions(Normalize(locale)) == "ar-XB") return std::make_unique<Bidi>();
  return std::make_unique<Accents>();
}

}  // namespace wisp::i18n
