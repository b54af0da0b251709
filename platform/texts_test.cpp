/*
 * Tests the texts slot: English defaults while it is empty, a stored record read back and shown
 * with the name, and whole-record reads while another thread keeps storing.
 */
#include "platform/texts.h"

#include <gtest/gtest.h>

#include <thread>

namespace wisp::platform {
namespace {

class TextsTest : public ::testing::Test {
 protected:
  // Emptying the slot after each test keeps a stored record from leaking into the next test.
  void TearDown() override { StoreTexts(std::nullopt); }
};

TEST_F(TextsTest, EmptySlotGivesEnglishDefaultsWithTheName) {
  StoreTexts(std::nullopt);
  Texts texts = TextsForDisplay("Pello Installer");
  EXPECT_EQ(texts.OK, "OK");
  EXPECT_EQ(texts.Cancel, "Cancel");
  EXPECT_EQ(texts.Open, "Open");
  EXPECT_EQ(texts.Save, "Save");
  EXPECT_EQ(texts.SelectFolder, "Select Folder");
  EXPECT_EQ(texts.About, "About Pello Installer");
  EXPECT_EQ(texts.NotAFolder, "This location can\xE2\x80\x99t be chosen. Choose a folder instead.");
}

TEST_F(TextsTest, StoredRecordWinsAndOnlyTheFirstNulIsReplaced) {
  // About holds two NULs here, so the test can show that only the first is replaced.
  Texts mine{"好", "取消", "打开", "保存", "选择文件夹", std::string("关于 ") + '\0' + " " + '\0', "不是文件夹"};
  StoreTexts(mine);
  ASSERT_TRUE(LoadTexts().has_value());
  EXPECT_EQ(*LoadTexts(), mine);
  Texts shown = TextsForDisplay("Tool");
  EXPECT_EQ(shown.About, std::string("关于 Tool ") + '\0');
  EXPECT_EQ(shown.OK, "好");
}

TEST_F(TextsTest, RecordIsReadWhole) {
  Texts a{"a", "a", "a", "a", "a", "a", "a"};
  Texts b{"b", "b", "b", "b", "b", "b", "b"};
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) StoreTexts(i % 2 ? a : b);
  });
  for (int i = 0; i < 2000; ++i) {
    auto t = LoadTexts();
    if (t) {
      // Each record seen must be entirely `a` or entirely `b`, never fields of both.
      EXPECT_TRUE(*t == a || *t == b);
    }
  }
  writer.join();
}

}  // namespace
}  // namespace wisp::platform
