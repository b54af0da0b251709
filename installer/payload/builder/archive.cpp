/*
 * Builds the patch archive's entries from a payload source. BuildPayload checks the install
 * script, gathers every ordinary-variant asset by name, and adds the encoded deltas, the runtime
 * and a JSON manifest of digests. It verifies that every name from AssetNames is present, then
 * derives the "tuffa" variant by overlaying its replacements on a copy. Entries follow a fixed
 * order and carry one asset list per variant. WriteArchive deflates them into a zip file.
 */
#include "installer/payload/builder/archive.h"

#include <map>

#include "base/json.h"
#include "installer/payload/builder/delta.h"
#include "installer/payload/builder/digest.h"
#include "installer/payload/builder/source_checks.h"
#include "installer/zip/zip_writer.h"

namespace wisp::payload {
namespace {

constexpr std::string_view kDefaultName = "pello\n";
constexpr std::string_view kVariantName = "tuffa\n";

// Requires each font of kFonts under "fonts/" in files, since files.at throws otherwise; the
// runtime and assembly hashes come from the source itself.
json::Value Manifest(const PayloadSource& source, const std::map<std::string, std::string>& files) {
  json::Value m = json::Value::object();
  m["build"] = source.release.build;
  m["version"] = source.release.version;
  m["bundle"] = source.release.bundle;
  m["runtime"] = Sha256Hex(source.runtime);
  m["previousRuntimes"] = json::Value::array();
  for (const auto& d : source.release.previous_runtimes) m["previousRuntimes"].push_back(d);
  m["files"] = json::Value::array();
  for (const auto& pair : source.assemblies) {
    json::Value f = json::Value::object();
    f["name"] = pair.name;
    f["source"] = Sha256Hex(pair.unpatched);
    f["target"] = Sha256Hex(pair.patched);
    f["previousTargets"] = json::Value::array();
    auto it = source.release.previous_targets.find(pair.name);
    if (it != source.release.previous_targets.end())
      for (const auto& d : it->second) f["previousTargets"].push_back(d);
    m["files"].push_back(std::move(f));
  }
  m["fonts"] = json::Value::object();
  for (auto font : kFonts) m["fonts"][std::string(font)] = Sha256Hex(files.at("fonts/" + std::string(font)));
  return m;
}

// Pairs each name, in the given order, with the SHA-256 of its bytes. It is called once with the
// ordinary files and once with the variant files, so the two lists differ only in the hashes of
// replaced assets.
Result<std::string> AssetList(const std::vector<std::string>& names, const std::map<std::string, std::string>& files) {
  json::Value list = json::Value::array();
  for (const auto& name : names) {
    json::Value item = json::Value::object();
    item["name"] = name;
    item["hash"] = Sha256Hex(files.at(name));
    list.push_back(std::move(item));
  }
  return json::Write(list);
}

}  // namespace

// This order is the asset-list order. Each language contributes its sign index and then its
// pictures, taken from sign_pictures under keys like "signs/<lang>/"; a language without pictures
// gets only the index.
std::vector<std::string> AssetNames(const PayloadSource& source) {
  std::vector<std::string> names = {"cow-name.txt"};
  for (auto list : {kFonts, kFontLicences})
    for (auto font : list) names.push_back("fonts/" + std::string(font));
  for (auto name : kAssemblies) names.push_back("payload/" + std::string(name) + ".delta");
  names.push_back("payload/" + std::string(kRuntimeName));
  names.push_back("payload/manifest.json");
  for (auto lang : kLanguages) {
    std::string rel = "signs/" + std::string(lang) + "/";
    names.push_back(rel + "index.tsv");
    auto it = source.sign_pictures.find(rel);
    if (it != source.sign_pictures.end()) names.insert(names.end(), it->second.begin(), it->second.end());
  }
  for (auto lang : kLanguages) names.push_back(std::string(lang) + ".tsv");
  return names;
}

Result<std::vector<ArchiveEntry>> BuildPayload(const PayloadSource& source, std::string_view script) {
  WISP_TRY(CheckInstallScript(script));

  // Every asset by archive name, as the ordinary ("pello") variant has it.
  std::map<std::string, std::string> files = source.assets;
  files["cow-name.txt"] = std::string(kDefaultName);
  for (const auto& pair : source.assemblies) {
    auto delta = EncodeDelta(pair.unpatched, pair.patched);
    if (!delta.ok()) return Errorf("wisp: cannot make the delta for {}: {}", pair.name, delta.Err());
    files["payload/" + pair.name + ".delta"] = std::move(delta).TakeValue();
  }
  files["payload/" + std::string(kRuntimeName)] = source.runtime;
  // The manifest is built only after the deltas and runtime are in files, and it is itself one of
  // the assets.
  files["payload/manifest.json"] = WISP_TRY(json::Write(Manifest(source, files)));

  std::vector<std::string> names = AssetNames(source);
  for (const auto& name : names)
    if (!files.count(name)) return Errorf("wisp: the payload lacks the asset {}", name);

  // The variant starts as a full copy of the ordinary set. Each replacement must overwrite an
  // existing asset, so a "names/tuffa/" file with no ordinary counterpart is refused rather than
  // added.
  std::map<std::string, std::string> variant_files = files;
  std::map<std::string, std::string> replacements = source.variant;
  // The name file is always replaced, so the variant folder never holds just its asset list.
  replacements["cow-name.txt"] = std::string(kVariantName);
  for (const auto& [name, bytes] : replacements) {
    if (!files.count(name)) return Errorf("wisp: names/tuffa/{} replaces no asset", name);
    variant_files[name] = bytes;
  }

  std::vector<ArchiveEntry> entries;
  entries.push_back({"gui-install.ps1", std::string(script)});
  std::string asset_list = WISP_TRY(AssetList(names, files));
  std::string variant_asset_list = WISP_TRY(AssetList(names, variant_files));
  entries.push_back({"gui-files.json", std::move(asset_list)});
  // The loop below skips the manifest and the name file, so each is stored exactly once, with
  // "cow-name.txt" last among the ordinary entries.
  entries.push_back({"payload/manifest.json", files.at("payload/manifest.json")});
  for (const auto& name : names)
    if (name != "payload/manifest.json" && name != "cow-name.txt") entries.push_back({name, files.at(name)});
  entries.push_back({"cow-name.txt", files.at("cow-name.txt")});
  // The variant folder holds its own asset list and only the replaced files, in asset-name order.
  // PlanPatch substitutes these for the ordinary entries when the choice is "tuffa".
  std::string variant(kVariantFolder);
  entries.push_back({variant + "gui-files.json", std::move(variant_asset_list)});
  for (const auto& name : names)
    if (replacements.count(name)) entries.push_back({variant + name, replacements.at(name)});
  return entries;
}

Status WriteArchive(const std::vector<ArchiveEntry>& entries, const std::filesystem::path& path) {
  zip::ZipWriter writer;
  for (const auto& e : entries) {
    // The first entry that fails to be added stops the build, and FinishTo, the only step that
    // writes path, is never reached.
    auto added = writer.Add(e.name, e.bytes, zip::Method::kDeflate);
    if (!added.ok()) return Errorf("wisp: cannot add {} to the archive: {}", e.name, added.Err());
  }
  auto written = writer.FinishTo(path);
  if (!written.ok()) return Errorf("wisp: cannot write the archive: {}", written.Err());
  return {};
}

}  // namespace wisp::payload
