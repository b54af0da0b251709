#pragma once
// The synthetic game and the sample payload source. The repository has no
// real game, so these stand in for it: deterministic bytes (the same on every
// machine and every run) shaped like the real files, so that the builder,
// the install script and the installer can be exercised end to end.
//
//   WriteDemoGame: a game folder as the installer expects to find it
//   ("PelloRezozaze.exe", "PelloRezozaze_Data/data.unity3d", the two
//   managed assemblies), either unpatched or as an earlier release of the
//   localization left it.
//   WriteSampleSource: a payload source folder (see payload_source.h) whose
//   unpatched files are exactly the demo game's.
//
// Any thread.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace wisp::payload {

enum class GameState {
  kUnpatched,  // as the store installs build 26789631
  kEarlier,    // patched by an earlier release: its assemblies, runtime and backup folder
};

inline constexpr int64_t kSampleBuild = 26789631;
inline constexpr std::string_view kSampleVersion = "1.0.2";

// Deterministic "structured" file contents.
std::string SyntheticAssembly(std::string_view name, int revision);  // 0 unpatched, 1 patched, 2 earlier release
std::string SyntheticRuntime(int revision);                         // 1 current, 2 earlier release
std::string SyntheticDataFile();
std::string SyntheticExecutable();

Status WriteDemoGame(const std::filesystem::path& dir, GameState state);

struct SampleFonts {
  std::filesystem::path zcool_font;    // becomes fonts/ZCOOLKuaiLe-Regular.ttf
  std::filesystem::path jf_font;       // becomes fonts/jf-openhuninn-2.1.ttf
  std::filesystem::path licences_dir;  // holds ZCOOL-OFL.txt and JF-OFL.txt
};

Status WriteSampleSource(const std::filesystem::path& dir, const SampleFonts& fonts);

}  // namespace wisp::payload
