/*
 * Views a shared span of embedded files through a path prefix, which Read and IsDir prepend, Sub
 * lengthens and Paths strips.
 */
#include "base/file_tree.h"

#include "base/quote.h"

namespace wisp {

FileTree::FileTree(std::span<const EmbeddedFile> files, std::string prefix)
    : files_(files), prefix_(std::move(prefix)) {}

std::optional<std::string_view> FileTree::Read(std::string_view path) const {
  if (path.empty()) return std::nullopt;
  std::string full = prefix_ + std::string(path);
  for (const auto& f : files_)
    if (f.path == full) return f.data;
  return std::nullopt;
}

bool FileTree::IsDir(std::string_view path) const {
  std::string dir = prefix_ + std::string(path);
  // The trailing slash keeps web from matching webfonts/x, and a bare / at the root empties so any
  // file counts.
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (dir == "/") dir.clear();
  for (const auto& f : files_)
    if (f.path.size() > dir.size() && f.path.substr(0, dir.size()) == dir) return true;
  return false;
}

Result<FileTree> FileTree::Sub(std::string_view dir) const {
  while (!dir.empty() && dir.back() == '/') dir.remove_suffix(1);
  if (dir.empty() || dir == ".") return *this;
  // GoQuote minus its outer quotes escapes odd bytes in the named folder.
  if (!IsDir(dir)) return Errorf("open {}: file does not exist", GoQuote(dir).substr(1, GoQuote(dir).size() - 2));
  return FileTree(files_, prefix_ + std::string(dir) + "/");
}

std::vector<std::string> FileTree::Paths() const {
  std::vector<std::string> out;
  for (const auto& f : files_)
    if (f.path.substr(0, prefix_.size()) == prefix_) out.emplace_back(f.path.substr(prefix_.size()));
  return out;
}

}  // namespace wisp
