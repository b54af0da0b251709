#pragma once
// A read-only tree of files embedded in the executable at build time.
//
// Paths are slash-separated and relative ("web/index.html"); folders exist only
// as prefixes of file paths. `Sub("web")` gives the tree below a folder and fails
// when no file lies below it. The bytes live in the program's read-only data and
// are never copied. Any thread.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp {

struct EmbeddedFile {
  std::string_view path;
  std::string_view data;
};

class FileTree {
 public:
  FileTree() = default;
  explicit FileTree(std::span<const EmbeddedFile> files, std::string prefix = "");

  // The content of the file at `path`, or nothing (also for folders).
  std::optional<std::string_view> Read(std::string_view path) const;
  bool IsDir(std::string_view path) const;
  // The tree below folder `dir`; an error naming the folder when it holds nothing.
  Result<FileTree> Sub(std::string_view dir) const;
  // Every file path of this tree, in embedding order.
  std::vector<std::string> Paths() const;

 private:
  std::span<const EmbeddedFile> files_;
  std::string prefix_;  // "" or "web/"
};

}  // namespace wisp
