#include "testing/remove_tree.h"

#include <cstdio>
#include <vector>

#include "base/utf_path.h"

namespace fs = std::filesystem;

namespace wisp::testing {
namespace {

void Keep(std::error_code& first, const std::error_code& ec) {
  if (ec && !first) first = ec;
}

void RemoveEntry(const fs::path& path, std::error_code& first) {
  std::error_code ec;
  fs::file_status status = fs::symlink_status(path, ec);
  if (ec) {
    if (ec != std::errc::no_such_file_or_directory) Keep(first, ec);
    return;
  }
  if (fs::is_directory(status)) {
    // The listing is taken whole before anything is removed, so each entry is
    // met exactly once however the directory changes meanwhile.
    std::vector<fs::path> children;
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) children.push_back(it->path());
    Keep(first, ec);
    for (const auto& child : children) RemoveEntry(child, first);
  }
  ec.clear();
  fs::remove(path, ec);
  Keep(first, ec);
}

}  // namespace

std::error_code RemoveTree(const fs::path& root) {
  std::error_code first;
  RemoveEntry(root, first);
  return first;
}

void RemoveScratchFolder(const fs::path& root) {
  if (std::error_code ec = RemoveTree(root))
    std::fprintf(stderr, "testing: left %s behind: %s\n", TextOf(root).c_str(), ec.message().c_str());
}

}  // namespace wisp::testing
