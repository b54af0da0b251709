#pragma once
// ASCII-only text helpers for protocol tokens (schemes, hosts, header names):
// locale-independent on purpose, so "I" never becomes a dotless "ı".
// Any thread.

#include <string>
#include <string_view>

namespace wisp {

inline std::string AsciiLower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace wisp
