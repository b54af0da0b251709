// The builder end to end on the sample source, the synthetic game against the
// manifest it is meant to match, and a table of broken sources.

#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <map>

#include "base/json.h"
#include "installer/payload/builder/archive.h"
#include "installer/payload/builder/delta.h"
#include "installer/payload/builder/digest.h"
#include "installer/payload/builder/payload_source.h"
#include "installer/payload/builder/png.h"
#include "installer/payload/builder/synthetic.h"

namespace wisp::payload {
namespace {

namespace fs = std::filesystem;

// The script handed to BuildPayload starts with the UTF-8 byte-order mark and ends its line with
// CR LF, as CheckInstallScript demands. RefusesAScriptWithoutByteOrderMark passes one without the
// mark.
const std::string kScript = "\xEF\xBB\xBFparam([string]$GameRoot, [switch]$Uninstall)\r\n";

// All tests in the suite share one temporary tree. The sample source is written once into golden/,
// and each broken case damages its own copy, so no test sees another's changes.
class PayloadSourceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id in the folder name keeps two runs on the same machine from sharing one tree.
    root_ = new fs::path(fs::temp_directory_path() / ("pello-payload-test-" + std::to_string(getpid())));
    fs::create_directories(*root_ / "fonts");
    // The fonts are opaque to the builder: small stand-ins do.
    WISP_MUST(WriteFileBytes(*root_ / "fonts" / "a.ttf", "font A"));
    WISP_MUST(WriteFileBytes(*root_ / "fonts" / "b.ttf", "font B"));
    WISP_MUST(WriteFileBytes(*root_ / "fonts" / "ZCOOL-OFL.txt", "OFL A\n"));
    WISP_MUST(WriteFileBytes(*root_ / "fonts" / "JF-OFL.txt", "OFL B\n"));
    // WriteSampleSource copies both font files and reads both licences from the fonts folder, so
    // all four must exist before it runs. BuildsTheArchiveLayout expects "font B" to end up as
    // jf-openhuninn-2.1.ttf.
    WISP_MUST(WriteSampleSource(Golden(), {*root_ / "fonts" / "a.ttf", *root_ / "fonts" / "b.ttf", *root_ / "fonts"}));
  }
  static void TearDownTestSuite() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of teardown; whatever
    // cannot be removed stays on disk.
    fs::remove_all(*root_, ec);
    delete root_;
  }
  static fs::path Golden() { return *root_ / "golden"; }
  // A fresh copy of the sample source to break.
  static fs::path Copy(const std::string& name) {
    fs::path dir = *root_ / name;
    // overwrite_existing lets the copy succeed even when the target folder already holds files of
    // the same names.
    fs::copy(Golden(), dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    return dir;
  }

  static fs::path* root_;
};
fs::path* PayloadSourceTest::root_ = nullptr;

// A later entry with a repeated name overwrites the earlier one here. So the map ends up smaller
// than the entry list exactly when names repeat, which the size comparison below relies on.
std::map<std::string, std::string> ByName(const std::vector<ArchiveEntry>& entries) {
  std::map<std::string, std::string> out;
  for (const auto& e : entries) out[e.name] = e.bytes;
  return out;
}

TEST_F(PayloadSourceTest, BuildsTheArchiveLayout) {
  auto source = LoadPayloadSource(Golden());
  ASSERT_TRUE(source.ok()) << source.Err().Text();
  // The whole pipeline runs here: the golden source is loaded, then BuildPayload turns it and the
  // script into archive entries.
  auto entries = BuildPayload(*source, kScript);
  ASSERT_TRUE(entries.ok()) << entries.Err().Text();
  auto files = ByName(*entries);
  EXPECT_EQ(entries->size(), 65u);
  EXPECT_EQ(files.size(), entries->size()) << "entry names repeat";
  EXPECT_EQ(files.at("gui-install.ps1"), kScript);
  EXPECT_EQ(files.at("cow-name.txt"), "pello\n");
  EXPECT_EQ(files.at("names/tuffa/cow-name.txt"), "tuffa\n");

  auto list = WISP_MUST(json::Parse(files.at("gui-files.json")));
  auto variant = WISP_MUST(json::Parse(files.at("names/tuffa/gui-files.json")));
  // Both file lists have one record per ordinary file, with its name and hash, and they must be
  // the same length.
  ASSERT_EQ(list.size(), 53u);
  ASSERT_EQ(variant.size(), 53u);
  std::vector<std::string> replaced;
  // The two lists are walked in step and must name the same files in the same order. Every
  // ordinary hash must match the bytes stored under that name. Wherever the variant's hash
  // differs, its bytes must be those stored under names/tuffa/.
  for (size_t i = 0; i < list.size(); ++i) {
    std::string name = list[i]["name"];
    ASSERT_EQ(variant[i]["name"], name);
    EXPECT_EQ(list[i]["hash"], Sha256Hex(files.at(name))) << name;
    if (variant[i]["hash"] != list[i]["hash"]) {
      replaced.push_back(name);
      EXPECT_EQ(variant[i]["hash"], Sha256Hex(files.at("names/tuffa/" + name))) << name;
    }
  }
  // The variant replaces nine files, in list order: the cow-name file, both sign indexes, the two
  // kNamedSigns pictures per language, and both translations.
  EXPECT_EQ(replaced, (std::vector<std::string>{
                          "cow-name.txt", "signs/zh-CN/index.tsv", "signs/zh-CN/SEASIDE_BehindRoad_NOOK.png",
                          "signs/zh-CN/UI_CowFeed_Sign.png", "signs/zh-TW/index.tsv",
                          "signs/zh-TW/SEASIDE_BehindRoad_NOOK.png", "signs/zh-TW/UI_CowFeed_Sign.png", "zh-CN.tsv",
                          "zh-TW.tsv"}));

  auto manifest = WISP_MUST(json::Parse(files.at("payload/manifest.json")));
  EXPECT_EQ(manifest["build"], kSampleBuild);
  EXPECT_EQ(manifest["version"], "1.0.2");
  EXPECT_EQ(manifest["runtime"], Sha256Hex(files.at("payload/PelloLocalization.dll")));
  EXPECT_EQ(manifest["fonts"]["jf-openhuninn-2.1.ttf"], Sha256Hex("font B"));
  // The manifest lists one file per kAssemblies entry, in that order. Each records the digests of
  // the unpatched source and of the patched target.
  ASSERT_EQ(manifest["files"].size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    const auto& pair = source->assemblies[i];
    EXPECT_EQ(manifest["files"][i]["name"], std::string(kAssemblies[i]));
    EXPECT_EQ(manifest["files"][i]["source"], Sha256Hex(pair.unpatched));
    EXPECT_EQ(manifest["files"][i]["target"], Sha256Hex(pair.patched));
    // ApplyDelta on the unpatched bytes must rebuild the patched assembly byte for byte. The delta
    // must also be under half the patched size, so the payload ships a difference and not a second
    // copy.
    auto rebuilt = ApplyDelta(pair.unpatched, files.at("payload/" + pair.name + ".delta"));
    ASSERT_TRUE(rebuilt.ok()) << rebuilt.Err().Text();
    EXPECT_TRUE(*rebuilt == pair.patched) << pair.name;
    EXPECT_LT(files.at("payload/" + pair.name + ".delta").size(), pair.patched.size() / 2) << pair.name;
  }
}

// The synthetic game must agree with the loaded sample source, first in its unpatched state and
// then as an earlier release left it.
TEST_F(PayloadSourceTest, DemoGameMatchesTheManifest) {
  auto source = WISP_MUST(LoadPayloadSource(Golden()));
  fs::path game = *root_ / "game";
  ASSERT_TRUE(WriteDemoGame(game, GameState::kUnpatched).ok());
  fs::path managed = game / "PelloRezozaze_Data" / "Managed";
  EXPECT_TRUE(fs::exists(game / "PelloRezozaze.exe"));
  // The game's data file must hash to the release's bundle digest. Its managed assemblies must be
  // exactly the unpatched ones, and no runtime may be installed yet.
  EXPECT_EQ(Sha256Hex(WISP_MUST(ReadFileBytes(game / "PelloRezozaze_Data" / "data.unity3d"))), source.release.bundle);
  for (const auto& pair : source.assemblies)
    EXPECT_TRUE(WISP_MUST(ReadFileBytes(managed / pair.name)) == pair.unpatched) << pair.name;
  EXPECT_FALSE(fs::exists(managed / "PelloLocalization.dll"));

  // As an earlier release left it: its own assemblies and runtime, which this
  // payload recognises, and the unpatched assemblies in the backup folder.
  ASSERT_TRUE(WriteDemoGame(game, GameState::kEarlier).ok());
  // After the earlier release, the installed runtime and each managed assembly must hash to the
  // single entries of previousRuntimes and previousTargets.
  EXPECT_EQ(source.release.previous_runtimes,
            std::vector<std::string>{Sha256Hex(WISP_MUST(ReadFileBytes(managed / "PelloLocalization.dll")))});
  // The same game folder is rewritten in the earlier state, so the backup path is looked up inside
  // it.
  fs::path backup = game / fs::path(u8"Pello-简繁汉化") / "backup-26789631";
  for (const auto& pair : source.assemblies) {
    EXPECT_EQ(source.release.previous_targets.at(pair.name),
              std::vector<std::string>{Sha256Hex(WISP_MUST(ReadFileBytes(managed / pair.name)))});
    EXPECT_TRUE(WISP_MUST(ReadFileBytes(backup / pair.name)) == pair.unpatched) << pair.name;
  }
}

// One broken source: the damage done to a fresh copy, and a fragment that the load error must
// contain.
struct Broken {
  const char* name;
  std::function<void(const fs::path&)> breakage;
  const char* error;
};

void Write(const fs::path& path, std::string_view bytes) { WISP_MUST(WriteFileBytes(path, bytes)); }

// Each case damages one thing only, so the first problem LoadPayloadSource reports must be that
// one. The fragment is matched as a substring, so the cases can leave out the tail of longer
// messages.
TEST_F(PayloadSourceTest, RefusesBrokenSources) {
  const Broken cases[] = {
      {"missing patched assembly", [](const fs::path& d) { fs::remove(d / "patched" / "Unity.TextMeshPro.dll"); },
       "wisp: the payload source lacks patched/Unity.TextMeshPro.dll"},
      {"missing licence", [](const fs::path& d) { fs::remove(d / "fonts" / "JF-OFL.txt"); },
       "wisp: the payload source lacks fonts/JF-OFL.txt"},
      {"missing runtime", [](const fs::path& d) { fs::remove_all(d / "runtime"); },
       "wisp: the payload source lacks runtime/PelloLocalization.dll"},
      {"empty patched assembly", [](const fs::path& d) { Write(d / "patched" / "Assembly-CSharp.dll", ""); },
       "wisp: patched/Assembly-CSharp.dll has 0 bytes"},
      {"unknown release key", [](const fs::path& d) { Write(d / "release.json", R"({"build":1,"version":"1","bundel":"x"})"); },
       "wisp: release.json: unknown key \"bundel\""},
      {"no bundle digest", [](const fs::path& d) { Write(d / "release.json", R"({"build":26789631,"version":"1.0.2"})"); },
       "wisp: the payload source gives no bundle digest"},
      {"bundle disagrees with the data file",
       [](const fs::path& d) { Write(d / "unpatched" / "data.unity3d", "another build"); },
       "\"bundle\" differs from the digest of unpatched/data.unity3d"},
      {"unsorted translation",
       [](const fs::path& d) { Write(d / "zh-TW.tsv", "00000000000000bb\tb\r\n00000000000000aa\ta\r\n"); },
       "wisp: zh-TW.tsv line 2: key 00000000000000aa comes after 00000000000000bb"},
      {"variant translation with LF",
       [](const fs::path& d) { Write(d / "names" / "tuffa" / "zh-CN.tsv", "00000000000000aa\ta\n"); },
       "wisp: names/tuffa/zh-CN.tsv line 1: ended by a bare LF"},
      {"picture of the wrong size",
       [](const fs::path& d) {
         // 75 bytes is 5 * 5 * 3, so this is a valid 5x5 RGB PNG. ReadPngSize succeeds, and only
         // the size check against the index rectangle can fail.
         Write(d / "signs" / "zh-CN" / "UI_Map_Legend.png", WritePng(5, 5, std::vector<uint8_t>(75, 0)));
       },
       "wisp: signs/zh-CN/UI_Map_Legend.png: the picture is 5x5 pixels"},
      {"picture missing", [](const fs::path& d) { fs::remove(d / "signs" / "zh-TW" / "UI_Title_Logo.png"); },
       "wisp: the payload source lacks signs/zh-TW/UI_Title_Logo.png"},
      {"picture not in the index", [](const fs::path& d) { Write(d / "signs" / "zh-CN" / "Extra.png", "x"); },
       "wisp: signs/zh-CN/Extra.png is not listed in signs/zh-CN/index.tsv"},
      {"short sign index",
       [](const fs::path& d) {
         std::string index = WISP_MUST(ReadFileBytes(d / "signs" / "zh-CN" / "index.tsv"));
         // Cutting after the first CR LF (+2 keeps the line break) leaves an index that still
         // splits cleanly but has 1 line instead of 20.
         Write(d / "signs" / "zh-CN" / "index.tsv", index.substr(0, index.find("\r\n") + 2));
       },
       "wisp: signs/zh-CN/index.tsv: has 1 lines; a sign index has 20"},
      {"variant picture missing",
       [](const fs::path& d) { fs::remove(d / "names" / "tuffa" / "signs" / "zh-TW" / "UI_CowFeed_Sign.png"); },
       "wisp: the payload source lacks names/tuffa/signs/zh-TW/UI_CowFeed_Sign.png"},
      {"variant replaces another picture",
       [](const fs::path& d) {
         // The picture copied here is one the variant has no business replacing, so the variant
         // folder now holds an extra file.
         fs::copy_file(d / "signs" / "zh-CN" / "UI_Map_Legend.png", d / "names" / "tuffa" / "signs" / "zh-CN" / "UI_Map_Legend.png");
       },
       "wisp: names/tuffa/signs/zh-CN/ holds other files than index.tsv"},
      {"variant index does not fit the ordinary pictures",
       [](const fs::path& d) {
         // The ordinary index gives the named signs their narrower rectangles, so the variant's
         // wider pictures no longer fit it. The fragment stops at "is" because the sizes follow.
         fs::copy_file(d / "signs" / "zh-CN" / "index.tsv", d / "names" / "tuffa" / "signs" / "zh-CN" / "index.tsv",
                       fs::copy_options::overwrite_existing);
       },
       "wisp: names/tuffa/signs/zh-CN/SEASIDE_BehindRoad_NOOK.png: the picture is"},
  };
  // The counter gives every case a new folder name, so each one starts from an untouched copy of
  // golden/.
  int i = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path dir = Copy("broken-" + std::to_string(i++));
    c.breakage(dir);
    auto loaded = LoadPayloadSource(dir);
    ASSERT_FALSE(loaded.ok());
    // On a mismatch, the full error text is printed next to the case name that SCOPED_TRACE adds.
    EXPECT_NE(loaded.Err().Text().find(c.error), std::string::npos) << loaded.Err().Text();
  }
}

TEST_F(PayloadSourceTest, RefusesAScriptWithoutByteOrderMark) {
  auto source = WISP_MUST(LoadPayloadSource(Golden()));
  // The script is otherwise valid; only the missing byte-order mark may cause the refusal.
  auto entries = BuildPayload(source, "param([string]$GameRoot)\r\n");
  ASSERT_FALSE(entries.ok());
  EXPECT_NE(entries.Err().Text().find("gui-install.ps1: must begin with a UTF-8 byte-order mark"), std::string::npos);
}

}  // namespace
}  // namespace wisp::payload
