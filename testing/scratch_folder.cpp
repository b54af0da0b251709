/*
 * Creates a folder with a fresh random name and removes it, with its contents, in the destructor;
 * path_ is set once by the constructor and only read by the accessors.
 */
#include "testing/scratch_folder.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "base/random.h"
#include "base/utf_path.h"
#include "testing/remove_tree.h"

namespace fs = std::filesystem;

namespace wisp::testing {

ScratchFolder::ScratchFolder(std::string_view prefix) {
  std::error_code ec;
  fs::path parent = fs::temp_directory_path(ec);
  if (ec) parent = fs::current_path();
  // Up to 100 random names are tried; when the random source fails or every name is taken, the
  // process aborts, so a constructed object always owns a folder it made.
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto suffix = RandomBase32(12);
    if (!suffix.ok()) break;
    fs::path candidate = parent / PathOf(std::string(prefix) + *suffix);
    // create_directory answers false for a name already taken: the folder is
    // ours only when this call made it.
    if (fs::create_directory(candidate, ec)) {
      path_ = std::move(candidate);
      return;
    }
  }
  std::fprintf(stderr, "testing: cannot make a scratch folder in %s\n", TextOf(parent).c_str());
  std::abort();
}

ScratchFolder::~ScratchFolder() { RemoveScratchFolder(path_); }

std::string ScratchFolder::text() const { return TextOf(path_); }

fs::path ScratchFolder::operator/(std::string_view name) const { return path_ / PathOf(name); }

}  // namespace wisp::testing
