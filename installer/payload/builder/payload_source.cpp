/*
 * Loads a payload source folder into a PayloadSource, refusing the first thing that does not fit:
 * release.json and its bundle digest, the unpatched and patched assembly pairs, the runtime, fonts
 * and licences, one translation per language, and each language's sign folder with its name
 * variant. Each language's ordinary signs are loaded before its variant folder, because the
 * variant borrows the ordinary pictures from `source.assets` and must list the same file names.
 * ReadFileBytes and WriteFileBytes are the byte-level file access shared by the rest of the
 * builder.
 */
#include "installer/payload/builder/payload_source.h"

#include <fstream>
#include <set>
#include <sstream>

#include "base/json.h"
#include "base/quote.h"
#include "installer/payload/builder/delta.h"
#include "installer/payload/builder/digest.h"
#include "installer/payload/builder/source_checks.h"

namespace wisp::payload {
namespace fs = std::filesystem;
namespace {

// `rel` is relative to `dir` and is what the error names. A path that is missing or is not a
// regular file reports "lacks" instead of a read error.
Result<std::string> ReadRequired(const fs::path& dir, std::string_view rel) {
  fs::path path = dir / fs::path(std::string(rel));
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return Errorf("wisp: the payload source lacks {}", rel);
  return ReadFileBytes(path);
}

// An empty list is accepted. Each digest is upper-cased so it compares equal to the output of
// Sha256Hex.
Result<std::vector<std::string>> DigestList(const json::Value& value, std::string_view what) {
  if (!value.is_array()) return Errorf("wisp: release.json: {} must be a list of digests", what);
  std::vector<std::string> out;
  for (const auto& item : value) {
    if (!item.is_string() || !IsDigest(item.get<std::string>()))
      return Errorf("wisp: release.json: {} holds something other than a digest of 64 hexadecimal digits", what);
    out.push_back(UpperHex(item.get<std::string>()));
  }
  return out;
}

Result<Release> ParseRelease(std::string_view text) {
  auto parsed = json::Parse(text);
  if (!parsed.ok()) return Errorf("wisp: release.json: {}", parsed.Err());
  const json::Value& root = *parsed;
  if (!root.is_object()) return Error("wisp: release.json: must be a JSON object");
  // Any key outside this set is refused, so a misspelt optional key fails instead of being
  // silently ignored.
  static const std::set<std::string> kKnown = {"build", "version", "bundle", "previousRuntimes", "previousTargets"};
  for (const auto& [key, value] : root.items())
    if (!kKnown.count(key)) return Errorf("wisp: release.json: unknown key {}", GoQuote(key));

  Release release;
  const json::Value* build = json::Member(root, "build");
  // Must be a JSON integer greater than zero; a float or a string fails even if it looks like a
  // number.
  if (!build || !build->is_number_integer() || build->get<int64_t>() <= 0)
    return Error("wisp: release.json: \"build\" must be the game's store build number (a positive integer)");
  release.build = build->get<int64_t>();
  const json::Value* version = json::Member(root, "version");
  if (!version || !version->is_string() || version->get<std::string>().empty())
    return Error("wisp: release.json: \"version\" must be the game's version text");
  release.version = version->get<std::string>();
  // "bundle" is optional here; LoadPayloadSource requires it only when the unpatched bundle file
  // is absent.
  if (const json::Value* bundle = json::Member(root, "bundle")) {
    if (!bundle->is_string() || !IsDigest(bundle->get<std::string>()))
      return Error("wisp: release.json: \"bundle\" must be a digest of 64 hexadecimal digits");
    release.bundle = UpperHex(bundle->get<std::string>());
  }
  if (const json::Value* runtimes = json::Member(root, "previousRuntimes"))
    release.previous_runtimes = WISP_TRY(DigestList(*runtimes, "\"previousRuntimes\""));
  if (const json::Value* targets = json::Member(root, "previousTargets")) {
    if (!targets->is_object()) return Error("wisp: release.json: \"previousTargets\" must map assembly names to lists");
    for (const auto& [key, value] : targets->items()) {
      bool known = false;
      // Keys must name one of the kAssemblies entries exactly.
      for (auto name : kAssemblies) known = known || key == name;
      if (!known) return Errorf("wisp: release.json: \"previousTargets\" names an unknown assembly {}", GoQuote(key));
      release.previous_targets[key] = WISP_TRY(DigestList(value, "\"previousTargets\" of " + key));
    }
  }
  return release;
}

// The names of the regular files directly in `dir`; anything else is refused.
Result<std::set<std::string>> ListFolder(const fs::path& dir, std::string_view rel) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Errorf("wisp: the payload source lacks the folder {}", rel);
  std::set<std::string> names;
  // entry.is_regular_file() follows symbolic links, so a link to a regular file is accepted and a
  // subfolder is refused. Iteration errors land in `ec` and are reported after the loop.
  for (const auto& entry : fs::directory_iterator(dir, ec)) {
    std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) return Errorf("wisp: {}{}: only files belong in this folder", rel, name);
    names.insert(name);
  }
  if (ec) return Errorf("wisp: cannot list {}: {}", rel, ec.message());
  return names;
}

// Loads one sign folder: its index, and each listed picture checked against
// its rectangle. `pictures_from` supplies pictures the folder does not hold
// itself (the name variant replaces only two of them).
Status LoadSigns(const fs::path& root, const std::string& rel, const std::set<std::string>& expected_names,
                 const std::map<std::string, std::string>& pictures_from, std::map<std::string, std::string>* out,
                 std::vector<std::string>* order) {
  auto files = WISP_TRY(ListFolder(root / rel, rel));
  std::string index_name = rel + "index.tsv";
  if (!files.count("index.tsv")) return Errorf("wisp: the payload source lacks {}", index_name);
  std::string index = WISP_TRY(ReadFileBytes(root / rel / "index.tsv"));
  auto entries = WISP_TRY(ParseSignIndex(index_name, index));
  (*out)[index_name] = index;

  std::set<std::string> listed = {"index.tsv"};
  for (const auto& e : entries) {
    std::string file = e.texture + ".png";
    std::string name = rel + file;
    listed.insert(file);
    std::string bytes;
    // A picture in the folder itself takes priority. Only a missing one is looked up in
    // `pictures_from`, under its full relative name.
    if (files.count(file)) {
      bytes = WISP_TRY(ReadFileBytes(root / rel / file));
      (*out)[name] = bytes;
    } else {
      auto it = pictures_from.find(name);
      if (it == pictures_from.end()) return Errorf("wisp: the payload source lacks {}", name);
      bytes = it->second;
    }
    // Borrowed pictures are checked against this folder's rectangles too, so the variant index
    // must fit the ordinary pictures as well.
    WISP_TRY(CheckSignPicture(name, bytes, e));
    if (order) order->push_back(name);
  }
  // Files that the index does not list are refused, so nothing unchecked reaches the payload.
  for (const auto& file : files)
    if (!listed.count(file)) return Errorf("wisp: {}{} is not listed in {}", rel, file, index_name);
  // An empty `expected_names` skips the comparison, as for ordinary folders. For a variant, the
  // set of listed file names, including index.tsv, must equal the ordinary folder's.
  if (!expected_names.empty()) {
    std::set<std::string> names(listed);
    if (names != expected_names)
      return Errorf("wisp: {} lists other textures than the ordinary sign index; both name variants show the same signs",
                    index_name);
  }
  return {};
}

}  // namespace

Result<std::string> ReadFileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Errorf("wisp: cannot read {}", GoQuote(path.string()));
  std::ostringstream s;
  s << in.rdbuf();
  // bad() after the copy catches a read error partway through; a file that cannot be opened fails
  // earlier.
  if (in.bad()) return Errorf("wisp: cannot read {}", GoQuote(path.string()));
  return s.str();
}

Status WriteFileBytes(const fs::path& path, std::string_view bytes) {
  std::error_code ec;
  // Errors from creating the folders are not returned; if they matter, opening the file fails and
  // is reported below.
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Checked after close so that a failed flush also counts as a failed write.
  if (!out) return Errorf("wisp: cannot write {}", GoQuote(path.string()));
  return {};
}

Result<PayloadSource> LoadPayloadSource(const fs::path& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return Errorf("wisp: the payload source {} is not a folder", GoQuote(dir.string()));
  PayloadSource source;
  std::string release = WISP_TRY(ReadRequired(dir, "release.json"));
  source.release = WISP_TRY(ParseRelease(release));
  // When the unpatched bundle is supplied, its digest wins and must agree with any "bundle" given.
  // Otherwise the value from release.json stands, and one of the two is required.
  if (fs::exists(dir / "unpatched" / "data.unity3d", ec)) {
    std::string data = WISP_TRY(ReadFileBytes(dir / "unpatched" / "data.unity3d"));
    std::string bundle = Sha256Hex(data);
    if (!source.release.bundle.empty() && source.release.bundle != bundle)
      return Error("wisp: release.json: \"bundle\" differs from the digest of unpatched/data.unity3d");
    source.release.bundle = bundle;
  }
  if (source.release.bundle.empty())
    return Error("wisp: the payload source gives no bundle digest: put \"bundle\" in release.json or supply unpatched/data.unity3d");

  for (auto name : kAssemblies) {
    // Each read on its own line: returning from inside a braced initializer
    // would skip destroying the members already made.
    std::string unpatched = WISP_TRY(ReadRequired(dir, "unpatched/" + std::string(name)));
    std::string patched = WISP_TRY(ReadRequired(dir, "patched/" + std::string(name)));
    AssemblyPair pair{std::string(name), std::move(unpatched), std::move(patched)};
    // These are the same limits EncodeDelta enforces, checked here so the error names the file.
    if (pair.patched.empty() || static_cast<int64_t>(pair.patched.size()) > kMaxDeltaOutput)
      return Errorf("wisp: patched/{} has {} bytes; a delta rebuilds 1 byte to 16 MiB", name, pair.patched.size());
    source.assemblies.push_back(std::move(pair));
  }
  source.runtime = WISP_TRY(ReadRequired(dir, "runtime/" + std::string(kRuntimeName)));

  // Fonts and licences both go under "fonts/<name>" in the assets.
  for (auto list : {kFonts, kFontLicences})
    for (auto font : list) {
      std::string rel = "fonts/" + std::string(font);
      source.assets[rel] = WISP_TRY(ReadRequired(dir, rel));
    }
  for (auto lang : kLanguages) {
    std::string rel = std::string(lang) + ".tsv";
    std::string bytes = WISP_TRY(ReadRequired(dir, rel));
    // Each translation is checked before it is stored.
    WISP_TRY(CheckTranslation(rel, bytes));
    source.assets[rel] = std::move(bytes);
  }

  std::string variant_rel(kVariantFolder);
  for (auto lang : kLanguages) {
    std::string rel = "signs/" + std::string(lang) + "/";
    std::vector<std::string> order;
    WISP_TRY(LoadSigns(dir, rel, {}, {}, &source.assets, &order));
    // Folder-relative file names, such as "index.tsv" and each picture, which the variant folder's
    // index must match.
    std::set<std::string> names = {"index.tsv"};
    for (const auto& picture : order) names.insert(picture.substr(rel.size()));
    for (auto named : kNamedSigns)
      if (!names.count(std::string(named)))
        return Errorf("wisp: {}index.tsv does not list {}, which shows the cow's name", rel, named.substr(0, named.size() - 4));
    source.sign_pictures[rel] = std::move(order);

    // The variant folder holds exactly the index and the named pictures; the
    // other pictures are the ordinary ones and must fit its index too.
    std::map<std::string, std::string> variant_files;
    auto files = WISP_TRY(ListFolder(dir / variant_rel / rel, variant_rel + rel));
    for (auto required : {std::string_view("index.tsv"), kNamedSigns[0], kNamedSigns[1]})
      if (!files.count(std::string(required))) return Errorf("wisp: the payload source lacks {}{}{}", variant_rel, rel, required);
    // All three required files are present at this point, so a count of 3 means nothing else is in
    // the folder.
    if (files.size() != 3)
      return Errorf("wisp: {}{} holds other files than index.tsv, {} and {}; the name variant replaces only those", variant_rel,
                    rel, kNamedSigns[0], kNamedSigns[1]);
    std::map<std::string, std::string> ordinary_pictures;
    // Every asset under this language's sign folder is re-keyed with the variant prefix, so
    // LoadSigns finds borrowed pictures under variant-relative names.
    for (const auto& [name, bytes] : source.assets)
      if (name.rfind(rel, 0) == 0) ordinary_pictures[variant_rel + name] = bytes;
    WISP_TRY(LoadSigns(dir, variant_rel + rel, names, ordinary_pictures, &variant_files, nullptr));
    // Only files the variant folder actually holds reach `variant_files`, because borrowed
    // pictures are checked but not stored. Keys lose the variant prefix so they match the asset
    // paths.
    for (auto& [name, bytes] : variant_files) source.variant[name.substr(variant_rel.size())] = std::move(bytes);
  }
  for (auto lang : kLanguages) {
    std::string rel = std::string(lang) + ".tsv";
    // Each language also needs a variant translation, checked with the same rules as the ordinary
    // one.
    std::string bytes = WISP_TRY(ReadRequired(dir, variant_rel + rel));
    WISP_TRY(CheckTranslation(variant_rel + rel, bytes));
    source.variant[rel] = std::move(bytes);
  }
  return source;
}

}  // namespace wisp::payload
