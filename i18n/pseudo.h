#pragma once
// The pseudo locales: "en-XA" shows every literal letter accented and the
// message lengthened by about 40 %, so untranslated and truncated strings
// stand out; "ar-XB" forces each word right to left, so layouts that assume
// left-to-right text break visibly. Neither needs a translation.
//
// A message formatter calls, for one formatting: Placeholder for each
// formatted argument value, Text for each piece of literal message text, and
// Wrap once on the finished message.
//
// EXAMPLE
//   if (std::unique_ptr<PseudoMethod> pseudo = PseudoFor(locale)) {
//     std::string out = pseudo->Text("Cut");   // "Çûţ"
//     out = pseudo->Wrap(out);                 // "[Çûţ one]"
//   }
//
// A PseudoMethod belongs to one formatting call (Accents counts characters).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace wisp::i18n {

class PseudoMethod {
 public:
  virtual ~PseudoMethod() = default;
  virtual std::string Placeholder(std::string_view s) = 0;
  virtual std::string Text(std::string_view s) = 0;
  virtual std::string Wrap(std::string_view s) = 0;
};

// "en-XA": ASCII letters accented, the result bracketed and lengthened.
class Accents final : public PseudoMethod {
 public:
  std::string Placeholder(std::string_view s) override;  // unchanged, not counted
  std::string Text(std::string_view s) override;         // accented; counts characters
  std::string Wrap(std::string_view s) override;         // "[" + s + lengthening + "]"

  int64_t length = 0;  // characters seen in literal text so far
};

// "ar-XB": each non-space run wrapped in right-to-left marks and an override.
class Bidi final : public PseudoMethod {
 public:
  std::string Placeholder(std::string_view s) override;  // U+200F s U+200F
  std::string Text(std::string_view s) override;
  std::string Wrap(std::string_view s) override;  // unchanged
};

// The transformation for a pseudo locale (see IsPseudo in tag.h): a fresh
// Accents for "en-XA", a Bidi for "ar-XB", null for anything else.
std::unique_ptr<PseudoMethod> PseudoFor(std::string_view locale);

}  // namespace wisp::i18n
