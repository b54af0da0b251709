// The two trees a FileServer reads: the embedded front end and a folder.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/scheme/file_server.h"

namespace wisp {
namespace {

namespace fs = std::filesystem;

// Serves a FileTree. Every entry reports a modification time of 0, and "." is the root directory.
class EmbeddedFileSource final : public FileSource {
 public:
  explicit EmbeddedFileSource(FileTree tree) : tree_(std::move(tree)) {}

  std::optional<FileInfo> Stat(const std::string& name) const override {
    if (name == ".") return FileInfo{true, 0, 0};
    // A name is looked up as a file before as a directory.
    if (auto data = tree_.Read(name)) return FileInfo{false, static_cast<int64_t>(data->size()), 0};
    if (tree_.IsDir(name)) return FileInfo{true, 0, 0};
    return std::nullopt;
  }

  // The storage argument is left untouched; the bytes come from the tree.
  Result<std::string_view> Read(const std::string& name, std::string&) const override {
    if (auto data = tree_.Read(name)) return *data;
    return Errorf("open {}: file does not exist", name);
  }

  // Immediate children only. A subdirectory appears once, with a trailing slash; e.g. paths
  // "a/b.txt" and "a/c/d.txt" listed at "a" give "b.txt" and "c/". The set removes duplicates and
  // sorts.
  std::vector<std::string> List(const std::string& name) const override {
    std::string prefix = name == "." ? "" : name + "/";
    std::set<std::string> out;
    for (const auto& p : tree_.Paths()) {
      if (p.compare(0, prefix.size(), prefix) != 0) continue;
      std::string rest = p.substr(prefix.size());
      size_t slash = rest.find('/');
      out.insert(slash == std::string::npos ? rest : rest.substr(0, slash + 1));
    }
    return {out.begin(), out.end()};
  }

 private:
  FileTree tree_;
};

class FolderFileSource final : public FileSource {
 public:
  // The root is read as UTF-8 on every platform.
  explicit FolderFileSource(std::string root) : root_(fs::u8path(root)) {}

  std::optional<FileInfo> Stat(const std::string& name) const override {
    auto path = PathOf(name);
    if (!path) return std::nullopt;
    std::error_code ec;
    auto st = fs::status(*path, ec);
    // A status error and a missing path both read as "not found".
    if (ec || !fs::exists(st)) return std::nullopt;
    FileInfo info;
    info.is_dir = fs::is_directory(st);
    if (!info.is_dir) info.size = static_cast<int64_t>(fs::file_size(*path, ec));
    // If the time cannot be read, mod_time keeps FileInfo's default.
    auto mtime = fs::last_write_time(*path, ec);
    if (!ec) {
      // file_clock has its own epoch; converting to the system clock makes the count Unix seconds.
      auto sys = std::chrono::file_clock::to_sys(mtime);
      info.mod_time = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
    }
    return info;
  }

  Result<std::string_view> Read(const std::string& name, std::string& storage) const override {
    auto path = PathOf(name);
    if (!path) return Errorf("open {}: invalid name", name);
    std::ifstream in(*path, std::ios::binary);
    if (!in) return Errorf("open {}: cannot read the file", name);
    // Reads the whole file into the caller's storage; the returned view points into it, so storage
    // must outlive the view.
    storage.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // Running into end of file is expected here; only bad() marks a failed read.
    if (in.bad()) return Errorf("read {}: cannot read the file", name);
    return std::string_view(storage);
  }

  std::vector<std::string> List(const std::string& name) const override {
    std::vector<std::string> out;
    auto path = PathOf(name);
    if (!path) return out;
    std::error_code ec;
    // The error_code form gives an empty listing for an unreadable directory instead of throwing.
    for (const auto& e : fs::directory_iterator(*path, ec)) {
      auto u8 = e.path().filename().u8string();
      std::string n(reinterpret_cast<const char*>(u8.data()), u8.size());
      // Directories get a trailing slash, as in the embedded listing.
      out.push_back(e.is_directory(ec) ? n + "/" : n);
    }
    // Sorted, so both sources list names in the same order.
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // The file system path of a tree name; none for a name that could leave the
  // folder on any platform (a drive letter, a backslash, a NUL, a ".." element).
  std::optional<fs::path> PathOf(const std::string& name) const {
    if (name == ".") return root_;
    if (name.empty() || name.front() == '/' || !SafeRequestPath(name)) return std::nullopt;
    return root_ / fs::u8path(name);
  }

  fs::path root_;
};

}  // namespace

std::shared_ptr<FileSource> EmbeddedSource(FileTree tree) { return std::make_shared<EmbeddedFileSource>(std::move(tree)); }
std::shared_ptr<FileSource> FolderSource(std::string root) { return std::make_shared<FolderFileSource>(std::move(root)); }

}  // namespace wisp
