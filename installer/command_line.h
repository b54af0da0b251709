#pragma once
// Building a Windows command line from an argument list, so that the started
// program's CommandLineToArgvW (or the C runtime's parser) gives back exactly
// the same list: spaces, quotes, trailing backslashes and any Unicode text.
//
// Portable (pure text), so it is tested on both targets. Any thread.

#include <string>
#include <string_view>
#include <vector>

namespace wisp::installer {

// One argument in the form the parser undoes: unchanged when it has no space,
// tab, newline, vertical tab or quote and is not empty; otherwise in quotes,
// with backslashes doubled where they precede a quote.
std::string QuoteArgument(std::string_view arg);

// The program (always quoted: the parser takes the first token without
// backslash rules, and a program path holds no quote) followed by every
// argument quoted by QuoteArgument, separated by single spaces.
std::string BuildCommandLine(std::string_view program, const std::vector<std::string>& args);

}  // namespace wisp::installer
