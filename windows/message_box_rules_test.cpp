/*
 * Pins the message box rules: the icon value each dialog type maps to, the legacy style bits built
 * from button count and type, how a returned button id maps back to a button index, and the text
 * that joins message and detail.
 */
#include "windows/message_box_rules.h"

#include <gtest/gtest.h>

namespace wisp::windows {
namespace {

TEST(MessageBoxRules, IconsByType) {
  EXPECT_EQ(TaskDialogIcon("info"), 0xFFFD);
  EXPECT_EQ(TaskDialogIcon("question"), 0xFFFD);
  EXPECT_EQ(TaskDialogIcon("error"), 0xFFFE);
  EXPECT_EQ(TaskDialogIcon("warning"), 0xFFFF);
  EXPECT_EQ(TaskDialogIcon("none"), 0);
  EXPECT_EQ(LegacyMessageBoxStyle(1, "error"), 0x10u);
  EXPECT_EQ(LegacyMessageBoxStyle(2, "warning"), 0x31u);
  EXPECT_EQ(LegacyMessageBoxStyle(3, "question"), 0x43u);
  EXPECT_EQ(LegacyMessageBoxStyle(4, ""), 0u);
}

TEST(MessageBoxRules, ResponsesMapBackToButtonIndices) {
  struct Case {
    bool ok;
    int id;
    size_t buttons;
    int64_t expected;
  };
  // The last argument in both loops, 7, comes back whenever an id matches no button, as for id 103
  // with 3 buttons or a response whose ok is false.
  const Case task[] = {{true, 100, 1, 0}, {true, 102, 3, 2}, {true, 103, 3, 7}, {true, 2, 3, 7}, {false, 100, 3, 7}};
  for (const Case& c : task) EXPECT_EQ(TaskDialogResponse(c.ok, c.id, c.buttons, 7), c.expected) << c.id;
  const Case legacy[] = {{true, 1, 1, 0}, {true, 6, 3, 0}, {true, 7, 3, 1}, {true, 2, 3, 2}, {true, 2, 1, 7}, {true, 3, 2, 7}};
  for (const Case& c : legacy) EXPECT_EQ(LegacyMessageBoxResponse(c.id, c.buttons, 7), c.expected) << c.id;
}

TEST(MessageBoxRules, LegacyTextPutsTheDetailBelow) {
  platform::MessageBoxOptions o;
  o.Message = "m";
  EXPECT_EQ(LegacyMessageBoxText(o), "m");
  o.Detail = "d";
  EXPECT_EQ(LegacyMessageBoxText(o), "m\n\nd");
}

}  // namespace
}  // namespace wisp::windows
