#pragma once
// Removes a test's scratch folder and everything in it, giving up on an entry
// that will not go instead of retrying it.
//
// std::filesystem::remove_all cannot be used for this: under Wine (and Windows
// without POSIX delete semantics) a file still held open with FILE_SHARE_DELETE,
// such as an application's crash log, is only marked for deletion and stays
// listed, and libstdc++'s remove_all then lists and "removes" it forever. Here
// each entry is tried once, so such a folder is left behind with an error and
// the test ends. Any thread.

#include <filesystem>
#include <system_error>

namespace wisp::testing {

// Removes `root` and what it holds, without following links. Answers the first
// error met (the rest is still attempted); a missing `root` is no error.
std::error_code RemoveTree(const std::filesystem::path& root);

// RemoveTree for a fixture's folder at the end of a test: what could not be
// removed is named on standard error and left behind.
void RemoveScratchFolder(const std::filesystem::path& root);

}  // namespace wisp::testing
