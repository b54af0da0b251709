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

// `s` without the ASCII white space (space, \t, \n, \v, \f, \r) at either end.
inline std::string_view AsciiTrim(std::string_view s) {
  auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

}  // namespace wisp
