/*
 * Holds the out-of-line parts of Error: the chain checks, joining, and the brace formatter behind
 * Format.
 */
#include "base/error.h"

namespace wisp {

bool Error::Is(ErrKind kind) const {
  for (const Error* e = this; e; e = e->Cause())
    if (e->kind_ == kind) return true;
  return false;
}

bool Error::Is(std::string_view text) const {
  for (const Error* e = this; e; e = e->Cause())
    if (e->text_ == text) return true;
  return false;
}

Error JoinErrors(const Error& first, const Error& second) {
  // The cause is first, so Is reaches first's chain but never second's.
  return Error(first.Text() + "\n" + second.Text(), first, first.Kind());
}

Error Unsupported() { return Error(std::string(kUnsupportedText), ErrKind::kUnsupported); }

namespace internal {

// Placeholders past count print %!(MISSING), and surplus arguments are dropped.
void FormatInto(std::string& out, std::string_view format, const std::string* args, size_t count) {
  size_t next = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // Testing {{ before {} makes {{}} print {} instead of a brace and a placeholder.
    if (c == '{' && i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      ++i;
    } else if (c == '}' && i + 1 < format.size() && format[i + 1] == '}') {
      out += '}';
      ++i;
    } else if (c == '{' && i + 1 < format.size() && format[i + 1] == '}') {
      out += next < count ? args[next] : std::string("%!(MISSING)");
      ++next;
      ++i;
    } else {
      out += c;
    }
  }
}

}  // namespace internal
}  // namespace wisp
