#pragma once
// Content types by file-name extension for the static-file handler.
//
// Two tables answer, in this order:
//   1. the built-in table: every type a page depends on to load (HTML, CSS,
//      scripts, JSON, WebAssembly, SVG and the other images, fonts, media);
//   2. the platform's table: on Linux the system's mime.types files and the
//      shared MIME database's globs; on Windows the "Content Type" value of each
//      ".ext" key under HKEY_CLASSES_ROOT.
// The built-in table wins on purpose: the platform's entries are edited by
// installed programs and are wrong on real machines (".js" registered as
// "text/plain" makes the engine refuse every module script).
// An extension neither table knows gives "", and the caller sniffs the bytes.
//
// Any thread. The platform table is read once, on first use.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace wisp {

// Lower-case extension with its dot (".png") -> content type.
using ExtensionTable = std::map<std::string, std::string, std::less<>>;

// The content type of `ext` (".js", any case): the built-in table, then the
// platform's table; "" when neither knows it.
std::string TypeByExtension(std::string_view ext);

// The same lookup against a given platform table.
std::string TypeByExtensionIn(std::string_view ext, const ExtensionTable& platform);

// The built-in table's answer alone, or "".
std::string BuiltinTypeByExtension(std::string_view ext);

// The platform's table, read on the first call.
const ExtensionTable& PlatformContentTypes();

// The platform's table read afresh from the system.
ExtensionTable ReadPlatformContentTypes();

// A content type read from outside made fit for a header: "type/subtype" of
// HTTP tokens, lower-cased, with any parameters kept; text types without a
// charset get "; charset=utf-8". "" when the text is not a content type.
std::string NormalizeContentType(std::string_view type);

// An extension read from outside ("PNG", ".png") as a table key (".png"), or ""
// when it is not one simple extension (it holds a dot, a glob or a separator).
std::string NormalizeExtension(std::string_view ext);

// Adds the entries of mime.types text ("type ext ext ...", "#" starts a comment)
// to `into`; an extension already present keeps its type. Malformed lines and
// entries are skipped.
void ParseMimeTypes(std::string_view text, ExtensionTable& into);

// Adds the simple "*.ext" entries of a shared MIME database globs2 file
// ("weight:type:glob[:flags]") to `into`, the same way. Case-sensitive globs are
// skipped: the lookup ignores case.
void ParseMimeGlobs(std::string_view text, ExtensionTable& into);

// Reads the given files in order into one table (first entry wins); a file
// named "globs2" is read as globs, any other as mime.types; missing or
// unreadable files are skipped.
ExtensionTable LoadMimeFiles(const std::vector<std::string>& paths);

}  // namespace wisp

#ifdef _WIN32
struct HKEY__;
namespace wisp {
// The content types registered under `classes_root` (HKEY_CLASSES_ROOT, or a key
// of the same shape): the "Content Type" string of each ".ext" subkey, normalised.
ExtensionTable ReadRegisteredContentTypes(HKEY__* classes_root);
}  // namespace wisp
#endif
