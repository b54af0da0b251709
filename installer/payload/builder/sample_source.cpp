// The sample payload source: the demo game's unpatched assemblies and their
// patched builds, a stand-in runtime, a few translated lines per language in
// both name variants, 20 sign pictures per language, and the fonts.

#include <algorithm>
#include <array>
#include <cstdio>

#include "base/json.h"
#include "installer/payload/builder/digest.h"
#include "installer/payload/builder/payload_source.h"
#include "installer/payload/builder/png.h"
#include "installer/payload/builder/source_checks.h"
#include "installer/payload/builder/synthetic.h"

namespace wisp::payload {
namespace fs = std::filesystem;
namespace {

// The cow's name in each script: the ordinary variant and "tuffa".
struct CowNames {
  std::string_view simplified, traditional;
};
constexpr CowNames kPello = {"佩罗", "佩羅"};
constexpr CowNames kTuffa = {"图法", "圖法"};

struct Line {
  std::string_view simplified, traditional;  // "{cow}" stands for the name
};
// Three of the nine lines hold the cow's name. "\\n" and "\\r\\n" are literal backslash escapes,
// because SplitCrLf refuses a raw CR inside a translation line and its message asks for \r.
constexpr std::array<Line, 9> kLines = {{
    {"欢迎来到{cow}的农场！", "歡迎來到{cow}的農場！"},
    {"{cow}饿了。去喂它吧。", "{cow}餓了。去餵牠吧。"},
    {"开始游戏", "開始遊戲"},
    {"设置", "設定"},
    {"退出", "離開"},
    {"海边的小路后面有个角落。\\n去看看吧。", "海邊的小路後面有個角落。\\n去看看吧。"},
    {"{cow}的饲料：干草 ×3", "{cow}的飼料：乾草 ×3"},
    {"保存中……\\r\\n请勿关闭游戏。", "儲存中……\\r\\n請勿關閉遊戲。"},
    {"按任意键继续", "按任意鍵繼續"},
}};

constexpr std::array<std::string_view, 20> kSigns = {
    "BARN_Door_Plate",     "CHURCH_Bell_Plate",  "FARM_Silo_Label",     "FOREST_Cabin_Plaque", "FOREST_Trail_Marker",
    "MARKET_Stall_Cheese", "MARKET_Stall_Fish",  "MILL_Gate_Notice",    "ROAD_Sign_North",     "ROAD_Sign_South",
    "SEASIDE_BehindRoad_NOOK", "SEASIDE_Kiosk_Menu", "SEASIDE_Pier_Warning", "TOWN_Bakery_Front", "TOWN_PostOffice",
    "TOWN_Square_Board",   "UI_CowFeed_Sign",    "UI_Map_Legend",       "UI_Shop_Banner",      "UI_Title_Logo"};

// The search resumes after the inserted text, so text that contains `what` is never replaced a
// second time. For example, "{cow}饿了" with 佩罗 gives "佩罗饿了".
std::string Replace(std::string_view text, std::string_view what, std::string_view with) {
  std::string out(text);
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + with.size()))
    out.replace(at, what.size(), with);
  return out;
}

// Keys are the runtime's 64-bit hashes of the English lines; any fixed
// numbers serve here. Lines are written sorted by key.
std::string Translation(bool traditional, const CowNames& cow) {
  std::vector<std::pair<std::string, std::string>> rows;
  for (size_t i = 0; i < kLines.size(); ++i) {
    // Line i's key is (i + 1) times a fixed constant, wrapping modulo 2^64. It is printed as 16
    // lower-case hex digits with zero padding, the form IsKey accepts.
    uint64_t key = (i + 1) * 0x9E3779B97F4A7C15ULL;
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(key));
    std::string_view text = traditional ? kLines[i].traditional : kLines[i].simplified;
    rows.emplace_back(hex, Replace(text, "{cow}", traditional ? cow.traditional : cow.simplified));
  }
  // All keys have 16 digits, so sorting the hex strings sorts the keys by number, as
  // CheckTranslation requires. The nine multiples are distinct, so the text never decides the
  // order.
  std::sort(rows.begin(), rows.end());
  std::string out;
  for (const auto& [key, text] : rows) out += key + "\t" + text + "\r\n";
  return out;
}

// Where a sign sits in its texture. The signs that show the cow's name are
// wider in the "tuffa" variant (the name is longer there).
SignEntry Placement(size_t i, bool variant) {
  SignEntry e;
  e.texture = std::string(kSigns[i]);
  // Take i = 16 (UI_CowFeed_Sign): the texture is 512x512, x0 = 8, y0 = 24, the width is 72 + 32 =
  // 104 (120 in the variant), so x1 = 112 or 128 and y1 = 52. The largest x1 is 160 and the
  // largest y1 is 80, so every rectangle fits even a 512x256 texture.
  e.texture_width = i % 3 == 0 ? 1024 : 512;
  e.texture_height = i % 2 == 0 ? 512 : 256;
  e.x0 = 8 * static_cast<int64_t>(i % 5);
  e.y0 = 16 + 4 * static_cast<int64_t>(i % 7);
  int64_t width = 72 + 8 * static_cast<int64_t>(i % 6);
  bool named = e.texture == "SEASIDE_BehindRoad_NOOK" || e.texture == "UI_CowFeed_Sign";
  if (named && variant) width += 16;
  e.x1 = e.x0 + width;
  e.y1 = e.y0 + 28 + 4 * static_cast<int64_t>(i % 4);
  return e;
}

std::string SignIndex(bool variant) {
  std::string out;
  for (size_t i = 0; i < kSigns.size(); ++i) {
    SignEntry e = Placement(i, variant);
    out += e.texture;
    // The seven tab-separated fields come in the order ParseSignIndex reads them: texture, its
    // width and height, then x0, y0, x1, y1.
    for (int64_t v : {e.texture_width, e.texture_height, e.x0, e.y0, e.x1, e.y1}) out += "\t" + std::to_string(v);
    out += "\r\n";
  }
  return out;
}

// A small sign: a painted board with a frame and a few strokes of "lettering".
std::string SignPicture(const SignEntry& e, uint32_t seed) {
  // The picture is exactly the size of its rectangle, which is what CheckSignPicture demands.
  auto w = static_cast<uint32_t>(e.x1 - e.x0), h = static_cast<uint32_t>(e.y1 - e.y0);
  std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
  // The seed picks the board colour; seed 0 gives 90, 60, 40.
  uint8_t base[3] = {static_cast<uint8_t>(90 + seed * 37 % 120), static_cast<uint8_t>(60 + seed * 53 % 100),
                     static_cast<uint8_t>(40 + seed * 71 % 90)};
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      bool frame = x < 3 || y < 3 || x + 3 >= w || y + 3 >= h;
      // When x < 8 this subtraction wraps around. `letter` tests x >= 8 first, so the wrapped
      // value is never used.
      uint32_t glyph = (x - 8) / 12;
      // The lettering is 8-pixel strokes every 12 columns across the middle third of the height.
      // Some rows are skipped, depending on the seed, the row and the stroke.
      bool letter = x >= 8 && x + 8 < w && y >= h / 3 && y < h - h / 3 && (x - 8) % 12 < 8 &&
                    ((glyph * 7 + seed + y) % 5 != 0);
      uint8_t* p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
      for (int c = 0; c < 3; ++c) {
        // The frame is half the base colour and the letters are 240. The board is the base colour
        // plus a diagonal shade of 0 to 7.
        int v = frame ? base[c] / 2 : letter ? 240 : base[c] + static_cast<int>((x + y) % 8);
        p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
      }
    }
  return WritePng(w, h, rgb);
}

std::string ReleaseJson() {
  json::Value r = json::Value::object();
  r["build"] = kSampleBuild;
  r["version"] = std::string(kSampleVersion);
  r["bundle"] = Sha256Hex(SyntheticDataFile());
  // The earlier release is generation 2 of the synthetic runtime and assemblies.
  // DemoGameMatchesTheManifest expects the kEarlier game to hold exactly those bytes.
  r["previousRuntimes"] = json::Value::array({Sha256Hex(SyntheticRuntime(2))});
  r["previousTargets"] = json::Value::object();
  for (auto name : kAssemblies)
    r["previousTargets"][std::string(name)] = json::Value::array({Sha256Hex(SyntheticAssembly(name, 2))});
  return WISP_MUST(json::Write(r));
}

Status CopyFile(const fs::path& from, const fs::path& to) {
  auto bytes = ReadFileBytes(from);
  // The path is added to the error, so a missing font or licence names the file the sample needed.
  if (!bytes.ok()) return Errorf("wisp: the sample payload needs {}: {}", from.string(), bytes.Err());
  return WriteFileBytes(to, *bytes);
}

}  // namespace

Status WriteSampleSource(const fs::path& dir, const SampleFonts& fonts) {
  WISP_TRY(WriteFileBytes(dir / "release.json", ReleaseJson()));
  for (auto name : kAssemblies) {
    WISP_TRY(WriteFileBytes(dir / "unpatched" / std::string(name), SyntheticAssembly(name, 0)));
    WISP_TRY(WriteFileBytes(dir / "patched" / std::string(name), SyntheticAssembly(name, 1)));
  }
  WISP_TRY(WriteFileBytes(dir / "runtime" / std::string(kRuntimeName), SyntheticRuntime(1)));

  // The two fonts are saved under the kFonts names, whatever their own file names are.
  WISP_TRY(CopyFile(fonts.zcool_font, dir / "fonts" / std::string(kFonts[0])));
  WISP_TRY(CopyFile(fonts.jf_font, dir / "fonts" / std::string(kFonts[1])));
  for (auto licence : kFontLicences)
    WISP_TRY(CopyFile(fonts.licences_dir / std::string(licence), dir / "fonts" / std::string(licence)));

  for (size_t l = 0; l < kLanguages.size(); ++l) {
    bool traditional = kLanguages[l] == "zh-TW";
    std::string lang(kLanguages[l]);
    WISP_TRY(WriteFileBytes(dir / (lang + ".tsv"), Translation(traditional, kPello)));
    WISP_TRY(WriteFileBytes(dir / "names" / "tuffa" / (lang + ".tsv"), Translation(traditional, kTuffa)));
    fs::path signs = dir / "signs" / lang;
    fs::path variant_signs = dir / "names" / "tuffa" / "signs" / lang;
    WISP_TRY(WriteFileBytes(signs / "index.tsv", SignIndex(false)));
    WISP_TRY(WriteFileBytes(variant_signs / "index.tsv", SignIndex(true)));
    for (size_t i = 0; i < kSigns.size(); ++i) {
      // Seeds i * 2 + l are distinct across all 40 ordinary pictures, and a variant picture adds
      // 101, so neighbouring signs get different colours.
      auto seed = static_cast<uint32_t>(i * 2 + l);
      std::string file = std::string(kSigns[i]) + ".png";
      WISP_TRY(WriteFileBytes(signs / file, SignPicture(Placement(i, false), seed)));
      SignEntry variant = Placement(i, true);
      // Only a sign whose rectangle changes in the variant gets a variant picture, which holds for
      // just the two kNamedSigns.
      if (variant.x1 != Placement(i, false).x1)
        WISP_TRY(WriteFileBytes(variant_signs / file, SignPicture(variant, seed + 101)));
    }
  }
  return {};
}

}  // namespace wisp::payload
