/*
 * Finds and deletes what a self-update left beside the executable. IsUpdateLeftover matches one
 * file name against the executable's own prefix, and CleanUpdateLeftovers applies it to every
 * entry of the executable's folder.
 */
#include "core/app/leftovers.h"

#include <filesystem>
#include <vector>

#include "core/app/paths.h"

namespace fs = std::filesystem;

namespace wisp {

bool IsUpdateLeftover(const std::string& entry, const std::string& exe_name) {
  // Without a name the prefix would be "..old-", which could match other entries.
  if (exe_name.empty()) return false;
  std::string prefix = "." + exe_name + ".old-";
  // The name must be strictly longer than the prefix. For app.exe, ".app.exe.old-1" matches but
  // the bare ".app.exe.old-" does not.
  return entry.size() > prefix.size() && entry.compare(0, prefix.size(), prefix) == 0;
}

int CleanUpdateLeftovers(const std::string& exe) {
  fs::path path = PathOf(exe);
  std::string exe_name = TextOf(path.filename());
  std::error_code ec;
  std::vector<fs::path> doomed;
  // Entries are collected before any removal, so the folder is not changed while it is iterated.
  // An unreadable folder ends the scan with nothing collected.
  for (fs::directory_iterator it(path.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    if (IsUpdateLeftover(TextOf(it->path().filename()), exe_name)) doomed.push_back(it->path());
  }
  int removed = 0;
  for (const auto& entry : doomed) {
    std::error_code remove_ec;
    // remove_all counts files and folders removed, so a folder counts once however much it held.
    if (fs::remove_all(entry, remove_ec) > 0 && !remove_ec) ++removed;
  }
  return removed;
}

}  // namespace wisp
