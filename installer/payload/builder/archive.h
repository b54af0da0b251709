#pragma once
// Turns a checked payload source and the install script into the entries of
// the patch archive, in archive order, and writes the archive.
//
// Archive: "gui-install.ps1", "gui-files.json", "payload/manifest.json", the
// two ".delta" files and the runtime under "payload/", the fonts, the sign
// folders, the translation files, "cow-name.txt", and below "names/tuffa/" the
// second name variant's replacements (with its own "gui-files.json"). Every
// entry is a Deflate regular file; there are no folder entries.
//
// Any thread.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installer/payload/builder/payload_source.h"

namespace wisp::payload {

struct ArchiveEntry {
  std::string name;
  std::string bytes;
};

// The names of the assets copied into the live patch folder, in asset-list
// order (53 of them for a complete source).
std::vector<std::string> AssetNames(const PayloadSource& source);

Result<std::vector<ArchiveEntry>> BuildPayload(const PayloadSource& source, std::string_view script);

Status WriteArchive(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& path);

}  // namespace wisp::payload
