/*
 * Helpers shared by the installer tests for building small archives, writing and reading files,
 * and listing what a folder holds.
 */
#include "installer/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "installer/files.h"

namespace wisp::installer {

namespace fs = std::filesystem;

std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries) {
  zip::ZipWriter w;
  // WISP_MUST unwraps each writer result, so the function returns the finished archive bytes
  // directly.
  for (const auto& [name, content] : entries) WISP_MUST(w.Add(name, content));
  return WISP_MUST(w.Finish());
}

void WriteTextFile(const fs::path& path, std::string_view content) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(content.data(), static_cast<std::streamsize>(content.size()));
  // A fatal assertion in this void helper returns only from the helper; the calling test goes on
  // unless it checks for failure itself.
  ASSERT_TRUE(f.good()) << path;
}

std::string ReadTextFile(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

std::map<std::string, std::string> FilesBelow(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    if (e.is_regular_file()) {
      std::string name = TextOf(fs::relative(e.path(), folder));
      // Backslash separators become "/", so keys look the same on Windows and other systems.
      for (char& c : name) c = c == '\\' ? '/' : c;
      files[name] = ReadTextFile(e.path());
    }
  }
  return files;
}

std::vector<std::string> PatchFoldersIn(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    std::string name = TextOf(e.path().filename());
    // rfind at position 0 is a starts-with test; only direct children are checked, whatever their
    // kind.
    if (name.rfind(kTempPrefix, 0) == 0) found.push_back(name);
  }
  return found;
}

}  // namespace wisp::installer
