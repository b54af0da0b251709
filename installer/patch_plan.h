#pragma once
// The layout rules of the patch archive, checked before anything is unpacked,
// and the list of files one name choice unpacks.
//
// Every entry must be a regular file under a clean relative name; entries
// under "names/tuffa/" replace the ordinary entry of the same name when the
// user chooses "tuffa"; nothing under "names/" is unpacked by itself.
//
// Any thread.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "installer/zip/zip_reader.h"

namespace wisp::installer {

inline constexpr std::string_view kVariantFolder = "names/tuffa/";

// One file to unpack: the entry whose content to write, and the relative name
// ("/"-separated) to write it under.
struct PlannedFile {
  const zip::Entry* source;
  std::string name;
};

// True for a "/"-separated relative path that unpacks to the same place on
// Windows and Linux: no empty, "." or ".." element, no backslash, colon,
// control character or other character Windows refuses in names, no element
// ending in a dot or space and no device name (CON, NUL, COM1...), valid UTF-8.
bool IsCleanRelativePath(std::string_view name);

// Checks every entry of the archive (regardless of `choice`) and returns the
// files to unpack for `choice` ("pello" or "tuffa"), in archive order.
// Two unpacked names that differ only in letter case, or a file name that is
// also a folder of another, are refused here: on Windows the second would fail
// part-way through unpacking.
Result<std::vector<PlannedFile>> PlanPatch(const zip::ZipReader& reader, std::string_view choice);

}  // namespace wisp::installer
