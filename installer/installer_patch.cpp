// The unpacking and running half of the installer service.

#include <vector>

#include "base/quote.h"
#include "installer/files.h"
#include "installer/installer.h"
#include "installer/patch_plan.h"
#include "installer/process.h"
#include "installer/zip/zip_reader.h"

namespace wisp::installer {

namespace fs = std::filesystem;

std::pair<std::string, Status> Installer::RunPatch(const fs::path& root, bool restore, const std::string& name) {
  auto folder = MakeTempFolder(temp_folder_, kTempPrefix);
  if (!folder.ok()) return {"", folder.Err()};
  struct RemoveFolder {
    const fs::path& path;
    ~RemoveFolder() { RemoveAllQuietly(path); }
  } remove_folder{*folder};

  if (Status s = ExtractPatch(*folder, restore ? "pello" : name); !s.ok()) return {"", s};

  auto program = PowerShellProgram();
  if (!program.ok()) return {"", program.Err()};
  std::vector<std::string> args = {"-NoLogo",  "-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                   "Bypass",   "-File",      PathToUTF8(*folder / PathFromUTF8(kInstallScript)),
                                   "-GameRoot", PathToUTF8(root)};
  if (restore) args.push_back("-Uninstall");

  auto run = RunHidden(*program, args);
  if (!run.ok()) return {"", run.Err()};
  if (run->signaled) return {run->output, Errorf("signal: {}", run->exit_status)};
  if (run->exit_status != 0) return {run->output, Errorf("exit status {}", run->exit_status)};
  return {run->output, {}};
}

Status Installer::ExtractPatch(const fs::path& folder, std::string_view choice) {
  if (choice != "pello" && choice != "tuffa") return Errorf("invalid cow name choice {}", GoQuote(choice));
  const zip::ZipReader reader = WISP_TRY(zip::ZipReader::Open(archive_));
  const std::vector<PlannedFile> plan = WISP_TRY(PlanPatch(reader, choice));

  // Every entry is inflated and checked against its size and CRC-32 before
  // the first file is written, so a damaged archive leaves the folder empty.
  const std::vector<zip::Entry>& entries = reader.Entries();
  std::vector<bool> needed(entries.size());
  for (const PlannedFile& f : plan) needed[static_cast<size_t>(f.source - entries.data())] = true;
  std::vector<std::string> contents(entries.size());
  std::string scratch;
  for (size_t i = 0; i < entries.size(); ++i) {
    WISP_TRY(reader.ReadInto(entries[i], needed[i] ? contents[i] : scratch));
  }

  for (const PlannedFile& f : plan) {
    fs::path destination = folder;
    size_t start = 0;
    for (size_t slash; (slash = f.name.find('/', start)) != std::string::npos; start = slash + 1) {
      destination /= PathFromUTF8(std::string_view(f.name).substr(start, slash - start));
    }
    destination /= PathFromUTF8(std::string_view(f.name).substr(start));
    WISP_TRY(MakeFolders(destination.parent_path()));
    WISP_TRY(ExtractFile(contents[static_cast<size_t>(f.source - entries.data())], destination));
  }
  return {};
}

Status Installer::ExtractFile(std::string_view content, const fs::path& path) {
  NewFile file = WISP_TRY(NewFile::Create(path));
  Status copied = file.Write(content);
  Status closed = file.Close();
  if (!copied.ok() && !closed.ok()) return JoinErrors(copied.Err(), closed.Err());
  if (!copied.ok()) return copied;
  return closed;
}

}  // namespace wisp::installer
