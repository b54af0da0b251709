/*
 * Checks reading, folder detection, sub-trees and their errors against the tree that BaseTestTree
 * supplies.
 */
#include "base/file_tree.h"

#include <gtest/gtest.h>

const wisp::FileTree& BaseTestTree();

namespace wisp {
namespace {

TEST(FileTree, EmbeddedFilesAndSubTrees) {
  const FileTree& tree = BaseTestTree();
  ASSERT_TRUE(tree.Read("top.txt").has_value());
  EXPECT_EQ(*tree.Read("top.txt"), "x\n");
  // A folder has no content of its own, so Read gives nothing even though IsDir is true.
  EXPECT_FALSE(tree.Read("web").has_value());
  EXPECT_TRUE(tree.IsDir("web"));

  auto web = tree.Sub("web");
  ASSERT_TRUE(web.ok());
  EXPECT_EQ(*web->Read("fonts/a.ttf"), "font");
  // The sub-tree reads web/top.txt, which does not exist.
  EXPECT_FALSE(web->Read("top.txt").has_value());
  EXPECT_EQ(web->Paths(), (std::vector<std::string>{"fonts/a.ttf", "index.html"}));
  EXPECT_TRUE(web->Sub("fonts").ok());

  auto missing = tree.Sub("frontend");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.Err().Text(), "open frontend: file does not exist");
  EXPECT_FALSE(tree.Sub("we").ok());  // a prefix of a folder name is not the folder
}

}  // namespace
}  // namespace wisp
