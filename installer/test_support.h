#pragma once
// Shared pieces of the installer tests: scratch folders, a recording link
// opener, small archives, and a view into the service's unpacking step.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "installer/installer.h"
#include "installer/zip/zip_writer.h"
#include "testing/scratch_folder.h"

namespace wisp::installer {

using testing::ScratchFolder;

class RecordingOpener : public LinkOpener {
 public:
  Status OpenExternal(const std::string& url) override {
    opened.push_back(url);
    if (fail) return Errorf("wisp: no handler for {}", url);
    return {};
  }
  std::vector<std::string> opened;
  bool fail = false;
};

// An archive of (name, content) entries, Deflate, in the given order.
std::string MakeArchive(const std::vector<std::pair<std::string, std::string>>& entries);

void WriteTextFile(const std::filesystem::path& path, std::string_view content);
std::string ReadTextFile(const std::filesystem::path& path);

// Every file below `folder` by "/"-separated relative name, with its content.
std::map<std::string, std::string> FilesBelow(const std::filesystem::path& folder);

// The temporary folders the service left in `folder`.
std::vector<std::string> PatchFoldersIn(const std::filesystem::path& folder);

// Reaches the unpacking step of the service directly.
class InstallerTestPeer {
 public:
  static Status ExtractPatch(Installer& i, const std::filesystem::path& folder, std::string_view choice) {
    return i.ExtractPatch(folder, choice);
  }
};

}  // namespace wisp::installer
