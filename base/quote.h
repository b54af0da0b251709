#pragma once
// GoQuote writes a text the way a double-quoted Go string literal shows it (%q):
// printable runes as they are, the usual backslash escapes, other control
// characters as \x or \u escapes and invalid UTF-8 bytes as \x escapes.
//
// Any thread.

#include <string>
#include <string_view>

namespace wisp {

std::string GoQuote(std::string_view text);

}  // namespace wisp
