/*
 * Table-driven checks of each naming rule: every case pairs an input with its exact expected
 * output, and a failure prints the input. The tables hold the edge cases the rules are written
 * for: runs of capitals, empty and non-ASCII input, reserved words, control characters, separators
 * and qualified or generic type names.
 */
#include "core/tsgen/naming.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace wisp::tsgen {
namespace {

// Views over string literals; the one case with an embedded NUL is built with an explicit length.
struct Case {
  std::string_view in;
  std::string_view want;
};

// "IDs" gives "iDs": a run of two capitals followed by more keeps the second capital as the start
// of the next word.
TEST(TsNaming, MemberNameLowersLeadingCapitals) {
  const Case cases[] = {
      {"OpenRelease", "openRelease"}, {"GetURL", "getURL"},   {"URL", "url"},
      {"HTMLParser", "htmlParser"},   {"ID", "id"},           {"X", "x"},
      {"Init", "init"},               {"already", "already"}, {"IDs", "iDs"},
  };
  for (const auto& c : cases) EXPECT_EQ(MemberName(c.in), c.want) << c.in;
}

// The empty name gives "_", the two-byte ï gives a single "_", and only the lower-case spelling of
// a reserved word is changed.
TEST(TsNaming, SafeNames) {
  const Case cases[] = {
      {"name", "name"},       {"$el", "$el"},          {"_", "_"},        {"a-b", "a_b"},
      {"9lives", "_9lives"},  {"", "_"},               {"x y.z", "x_y_z"}, {"na\xc3\xafve", "na_ve"},
      {"delete", "delete_"},  {"arguments", "arguments_"}, {"yield", "yield_"}, {"Delete", "Delete"},
  };
  for (const auto& c : cases) EXPECT_EQ(SafeName(c.in), c.want) << c.in;
}

// The static_assert ties this list to the count of 48. "call" is not reserved here, although the
// generator refuses it as a conflicting binding.
TEST(TsNaming, ReservedWordsAreTheFortyEight) {
  const char* words[] = {"arguments", "await", "break", "case", "catch", "class", "const", "continue",
                         "debugger", "default", "delete", "do", "else", "enum", "eval", "export",
                         "extends", "false", "finally", "for", "function", "if", "implements", "import",
                         "in", "instanceof", "interface", "let", "new", "null", "package", "private",
                         "protected", "public", "return", "static", "super", "switch", "this", "throw",
                         "true", "try", "typeof", "var", "void", "while", "with", "yield"};
  static_assert(std::size(words) == 48);
  for (const char* w : words) EXPECT_TRUE(IsReservedWord(w)) << w;
  for (const char* w : {"undefined", "type", "async", "of", "Class", "call"}) EXPECT_FALSE(IsReservedWord(w)) << w;
}

// Non-ASCII letters, as in "été", are not accepted.
TEST(TsNaming, Identifiers) {
  for (const char* yes : {"a", "_", "$", "A1", "$_9", "Installer"}) EXPECT_TRUE(IsIdentifier(yes)) << yes;
  for (const char* no : {"", "1a", "a-b", "wisp:window", "a b", "\xc3\xa9t\xc3\xa9"}) EXPECT_FALSE(IsIdentifier(no)) << no;
}

// 0x7f and valid multi-byte characters pass through unchanged, while the invalid byte 0xff comes
// out as the UTF-8 bytes of U+FFFD.
TEST(TsNaming, QuotedNames) {
  const Case cases[] = {
      {"Installer.Apply", "\"Installer.Apply\""},
      {"a\"b\\c", "\"a\\\"b\\\\c\""},
      {"t\tn\nr\r", "\"t\\tn\\nr\\r\""},
      {std::string_view("\x00\x01\x1f", 3), "\"\\u0000\\u0001\\u001f\""},
      {"\xe2\x80\xa8|\xe2\x80\xa9", "\"\\u2028|\\u2029\""},
      {"caf\xc3\xa9 \xe6\x9d\xb1 \x7f", "\"caf\xc3\xa9 \xe6\x9d\xb1 \x7f\""},
      {"bad\xff", "\"bad\xef\xbf\xbd\""},
  };
  for (const auto& c : cases) EXPECT_EQ(Quote(c.in), c.want) << c.in;
}

// A key starting with a digit, or one left empty by nothing but separators, falls back to the
// quoted event name.
TEST(TsNaming, EventKeys) {
  const Case cases[] = {
      {"app:theme-changed", "appThemeChanged"},
      {"Progress", "progress"},
      {"download.done", "downloadDone"},
      {"a b/c_d", "aBCD"},
      {":leading", "leading"},
      {"x--y", "xY"},
      {"9lives", "\"9lives\""},
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"--", "\"--\""},
  };
  for (const auto& c : cases) EXPECT_EQ(EventKey(c.in), c.want) << c.in;
}

// The prefix case "gopkg.in/yaml.v3" shows that a dot in the last path element survives the cut
// and becomes "_".
TEST(TsNaming, TypeNames) {
  const Case cases[] = {
      {"Item", "Item"},
      {"app::Item", "Item"},
      {"Page[example.com/app.Item]", "PageItem"},
      {"Page<app::Item>", "PageItem"},
      {"Pair<std::string, shop::Item>", "PairStringItem"},
      {"*pkg.options", "Options"},
      {"map-thing", "Map_thing"},
      {"", "_"},
  };
  for (const auto& c : cases) EXPECT_EQ(TypeName(c.in), c.want) << c.in;
  const Case prefixes[] = {
      {"example.com/app", "App"}, {"pello::store", "Store"}, {"shop", "Shop"}, {"", ""}, {"gopkg.in/yaml.v3", "Yaml_v3"},
  };
  for (const auto& c : prefixes) EXPECT_EQ(PackagePrefix(c.in), c.want) << c.in;
}

// A blank middle line gives " *", and "\r\n" line ends lose their "\r".
TEST(TsNaming, DocComments) {
  const Case plain[] = {
      {"", ""},
      {"  \n\t ", ""},
      {" Opens it. ", "/** Opens it. */\n"},
      {"ends a comment */ early", "/** ends a comment *\\/ early */\n"},
      {"First.\n\nThird.\n", "/**\n * First.\n *\n * Third.\n */\n"},
  };
  for (const auto& c : plain) EXPECT_EQ(DocComment("", c.in), c.want) << c.in;
  EXPECT_EQ(DocComment("  ", "One."), "  /** One. */\n");
  EXPECT_EQ(DocComment("  ", "One.\r\nTwo."), "  /**\n   * One.\n   * Two.\n   */\n");
}

// "Record<string, number>" contains no "|" or "&", so it stays unwrapped; "number[]" simply gains
// a second pair.
TEST(TsNaming, ArrayForms) {
  const Case cases[] = {
      {"string", "string[]"},
      {"string | null", "(string | null)[]"},
      {"A & B", "(A & B)[]"},
      {"(x: number) => void", "((x: number) => void)[]"},
      {"Record<string, number>", "Record<string, number>[]"},
      {"number[]", "number[][]"},
  };
  for (const auto& c : cases) EXPECT_EQ(ArrayForm(c.in), c.want) << c.in;
}

}  // namespace
}  // namespace wisp::tsgen
