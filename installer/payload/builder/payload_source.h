#pragma once
// A payload source folder, read whole and checked. Layout (README.md of the
// payload folder describes it for people who make payloads):
//
//   release.json                   build, version, bundle digest, earlier releases
//   unpatched/Assembly-CSharp.dll, unpatched/Unity.TextMeshPro.dll
//   unpatched/data.unity3d         optional: its digest is the bundle digest
//   patched/Assembly-CSharp.dll, patched/Unity.TextMeshPro.dll
//   runtime/PelloLocalization.dll
//   fonts/ZCOOLKuaiLe-Regular.ttf, fonts/jf-openhuninn-2.1.ttf,
//   fonts/ZCOOL-OFL.txt, fonts/JF-OFL.txt
//   signs/zh-CN/index.tsv and its 20 pictures; signs/zh-TW/ likewise
//   zh-CN.tsv, zh-TW.tsv
//   names/tuffa/zh-CN.tsv, names/tuffa/zh-TW.tsv, and in names/tuffa/signs/zh-CN/
//   and names/tuffa/signs/zh-TW/: index.tsv, SEASIDE_BehindRoad_NOOK.png,
//   UI_CowFeed_Sign.png
//
// Any thread.

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::payload {

inline constexpr std::array<std::string_view, 2> kAssemblies = {"Assembly-CSharp.dll", "Unity.TextMeshPro.dll"};
inline constexpr std::array<std::string_view, 2> kLanguages = {"zh-CN", "zh-TW"};
inline constexpr std::array<std::string_view, 2> kFonts = {"ZCOOLKuaiLe-Regular.ttf", "jf-openhuninn-2.1.ttf"};
inline constexpr std::array<std::string_view, 2> kFontLicences = {"ZCOOL-OFL.txt", "JF-OFL.txt"};
inline constexpr std::string_view kRuntimeName = "PelloLocalization.dll";
inline constexpr std::string_view kVariantFolder = "names/tuffa/";
// The sign pictures that show the cow's name, so each name variant has its own.
inline constexpr std::array<std::string_view, 2> kNamedSigns = {"SEASIDE_BehindRoad_NOOK.png", "UI_CowFeed_Sign.png"};

struct Release {
  int64_t build = 0;
  std::string version;
  std::string bundle;  // digest, upper case
  std::vector<std::string> previous_runtimes;
  std::map<std::string, std::vector<std::string>> previous_targets;  // by assembly name
};

struct AssemblyPair {
  std::string name;
  std::string unpatched;
  std::string patched;
};

struct PayloadSource {
  Release release;
  std::vector<AssemblyPair> assemblies;  // in kAssemblies order
  std::string runtime;
  // Archive name -> bytes of every copied asset the source supplies: the
  // fonts, the sign folders and the translation files.
  std::map<std::string, std::string> assets;
  // The sign pictures of each language, in index order ("signs/zh-CN/x.png").
  std::map<std::string, std::vector<std::string>> sign_pictures;
  // Archive name below names/tuffa/ -> bytes of the variant's replacements.
  std::map<std::string, std::string> variant;
};

// Reads and checks `dir`; the error names the first problem found.
Result<PayloadSource> LoadPayloadSource(const std::filesystem::path& dir);

Result<std::string> ReadFileBytes(const std::filesystem::path& path);
Status WriteFileBytes(const std::filesystem::path& path, std::string_view bytes);

}  // namespace wisp::payload
