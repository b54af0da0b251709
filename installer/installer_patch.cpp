// The unpacking and running half of the installer service.

#include <algorithm>
#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "base/quote.h"
#include "base/scope_guard.h"
#include "installer/files.h"
#include "installer/installer.h"
#include "installer/patch_plan.h"
#include "installer/process.h"
#include "installer/zip/zip_reader.h"

namespace wisp::installer {

namespace fs = std::filesystem;

namespace {

// Inflates and checks every entry, on a few threads (inflating is the slow
// part of unpacking), keeping nothing: holding the whole unpacked payload in
// fresh memory costs more than inflating twice. The error of the first
// damaged entry in archive order wins.
Status CheckAll(const zip::ZipReader& reader) {
  const std::vector<zip::Entry>& entries = reader.Entries();
  std::vector<std::optional<Error>> errors(entries.size());
  std::atomic<size_t> next{0};
  auto work = [&] {
    std::string scratch;
    for (size_t i; (i = next.fetch_add(1)) < entries.size();) {
      Status s = reader.ReadInto(entries[i], scratch);
      if (!s.ok()) errors[i] = s.Err();
    }
  };
  const size_t threads = std::min<size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, entries.size()});
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(work);
  work();
  for (std::thread& t : helpers) t.join();
  for (const auto& e : errors) {
    if (e) return *e;
  }
  return {};
}

}  // namespace

std::pair<std::string, Status> Installer::RunPatch(const fs::path& root, bool restore, const std::string& name) {
  auto folder = MakeTempFolder(temp_folder_, kTempPrefix);
  if (!folder.ok()) return {"", folder.Err()};
  ScopeGuard remove_folder([&] { RemoveAllQuietly(*folder); });

  if (Status s = ExtractPatch(*folder, restore ? "pello" : name); !s.ok()) return {"", s};

  auto program = PowerShellProgram();
  if (!program.ok()) return {"", program.Err()};
  std::vector<std::string> args = {"-NoLogo",  "-NoProfile", "-NonInteractive", "-ExecutionPolicy",
                                   "Bypass",   "-File",      TextOf(*folder / PathOf(kInstallScript)),
                                   "-GameRoot", TextOf(root)};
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
  WISP_TRY(CheckAll(reader));

  std::string content;
  for (const PlannedFile& f : plan) {
    fs::path destination = folder;
    size_t start = 0;
    for (size_t slash; (slash = f.name.find('/', start)) != std::string::npos; start = slash + 1) {
      destination /= PathOf(std::string_view(f.name).substr(start, slash - start));
    }
    destination /= PathOf(std::string_view(f.name).substr(start));
    WISP_TRY(MakeFolders(destination.parent_path()));
    WISP_TRY(reader.ReadInto(*f.source, content));
    WISP_TRY(ExtractFile(content, destination));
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
