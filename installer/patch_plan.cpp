/*
 * Checks the patch archive's layout before anything is unpacked, and lists what one name choice
 * unpacks. IsCleanRelativePath screens characters, then walks the "/"-separated elements and asks
 * IsDeviceName about reserved names. PlanPatch makes two passes over the same entries. The first
 * validates all of them, keys "names/tuffa/" replacements by their remaining name, and records
 * case-folded files and folders. The second builds the plan, swapping in replacements only for
 * "tuffa".
 */
#include "installer/patch_plan.h"

#include <map>
#include <set>

#include "base/quote.h"
#include "base/utf.h"

namespace wisp::installer {

namespace {

// Upper-cases the ASCII letters of the part before the first dot. So "Com1.png" tests "COM1" and
// matches, while "com10" tests "COM10" and does not.
bool IsDeviceName(std::string_view element) {
  // The part before the first dot decides: "con.txt" opens the console too.
  std::string base(element.substr(0, element.find('.')));
  for (char& c : base) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  // Immortal: the install runs on a worker that may outlive static destruction.
  static const auto* kDevices =
      new std::set<std::string>{"CON",  "PRN",  "AUX",  "NUL",  "COM1", "COM2", "COM3", "COM4",
                                "COM5", "COM6", "COM7", "COM8", "COM9", "LPT1", "LPT2", "LPT3",
                                "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9", "CONIN$", "CONOUT$"};
  return kDevices->count(base) > 0;
}

// Letter case folded the way the file systems that ignore case compare the
// names this archive uses (ASCII letters).
std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

}  // namespace

bool IsCleanRelativePath(std::string_view name) {
  if (name.empty() || !IsValidUTF8(name)) return false;
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) return false;
    if (std::string_view("\\:*?\"<>|").find(ch) != std::string_view::npos) return false;
  }
  // An empty element comes from a leading, trailing or doubled slash: "a//b" yields "a", then an
  // empty element, and fails.
  size_t start = 0;
  for (;;) {
    size_t slash = name.find('/', start);
    std::string_view element = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
    if (element.empty() || element == "." || element == "..") return false;
    // back() cannot be called on an empty element here, because empty elements already returned
    // false just above.
    if (element.back() == '.' || element.back() == ' ' || IsDeviceName(element)) return false;
    if (slash == std::string_view::npos) return true;
    start = slash + 1;
  }
}

Result<std::vector<PlannedFile>> PlanPatch(const zip::ZipReader& reader, std::string_view choice) {
  std::map<std::string, const zip::Entry*, std::less<>> variants;
  std::set<std::string> unpacked_files, unpacked_folders;  // case-folded

  // First pass: every entry, in archive order.
  for (const zip::Entry& e : reader.Entries()) {
    if (!IsCleanRelativePath(e.name) || !e.IsRegularFile()) {
      return Errorf("invalid bundled patch path {}", GoQuote(e.name));
    }
    // For example, "names/tuffa/cow-name.txt" is keyed as "cow-name.txt"; the same remaining name
    // seen twice is refused.
    if (e.name.rfind(kVariantFolder, 0) == 0) {
      std::string rest = e.name.substr(kVariantFolder.size());
      if (!IsCleanRelativePath(rest) || rest == "." || variants.count(rest)) {
        return Errorf("invalid bundled name variant path {}", GoQuote(e.name));
      }
      variants.emplace(std::move(rest), &e);
      continue;
    }
    // Other entries under "names/" are still checked for clean paths, but they take no part in the
    // duplicate checks.
    if (e.name.rfind("names/", 0) == 0) continue;
    const std::string folded = FoldCase(e.name);
    if (unpacked_files.count(folded) || unpacked_folders.count(folded)) {
      return Errorf("duplicate bundled patch path {}", GoQuote(e.name));
    }
    // Registering each folder prefix catches clashes in either order. After "a/b", a later file
    // "A" is found among the folders; after a file "a", the folder "a" of "a/b" is found among the
    // files.
    for (size_t slash = folded.find('/'); slash != std::string::npos; slash = folded.find('/', slash + 1)) {
      std::string folder = folded.substr(0, slash);
      if (unpacked_files.count(folder)) return Errorf("duplicate bundled patch path {}", GoQuote(e.name));
      unpacked_folders.insert(std::move(folder));
    }
    unpacked_files.insert(folded);
  }

  // Second pass: what this choice unpacks.
  std::vector<PlannedFile> plan;
  for (const zip::Entry& e : reader.Entries()) {
    if (e.name.rfind("names/", 0) == 0) continue;
    const zip::Entry* source = &e;
    // Any other choice, known or not, keeps the ordinary entries. The name written stays the
    // ordinary one, so a replacement's content lands at the ordinary path.
    if (choice == "tuffa") {
      if (auto it = variants.find(e.name); it != variants.end()) source = it->second;
    }
    plan.push_back({source, e.name});
  }
  return plan;
}

}  // namespace wisp::installer
