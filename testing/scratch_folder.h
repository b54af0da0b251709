#pragma once
// A test's own temporary folder: a new folder with a random name under the
// system's temporary folder, removed with everything in it (RemoveTree) when
// the object goes away. Tests of the same executable, or several test
// executables at once, never share one.
//
// Library `wisp_test_scratch` stands on base/ alone, so the tests of every
// layer can use it; it works under Wine too. Any thread; one owner.

#include <filesystem>
#include <string>
#include <string_view>

namespace wisp::testing {

class ScratchFolder {
 public:
  // `prefix` starts the folder's name, to tell whose a left-behind folder is.
  explicit ScratchFolder(std::string_view prefix = "wisp-test-");
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The folder as UTF-8 text.
  std::string text() const;
  // `name` (UTF-8, may hold "/") inside the folder.
  std::filesystem::path operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

}  // namespace wisp::testing
