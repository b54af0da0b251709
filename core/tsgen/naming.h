#pragma once
// The naming rules of the generated TypeScript module: how native names become
// member, parameter, type and event names, and how texts are written into it.
// Pure functions, shared by the generator and its tests.
//
// Any thread.

#include <string>
#include <string_view>

namespace wisp::tsgen {

// ASCII letters, "_" and "$", then the same or ASCII digits: what a page can
// write after a point. The generated module uses nothing wider, so a name that
// passes here is a name TypeScript accepts everywhere we put it.
bool IsIdentifier(std::string_view name);

// One of the 48 words that TypeScript refuses as a variable or parameter name.
bool IsReservedWord(std::string_view name);

// A method's member name: leading capitals lowered the way a page developer
// writes them (OpenRelease → openRelease, GetURL → getURL, URL → url,
// HTMLParser → htmlParser, ID → id).
std::string MemberName(std::string_view method);

// A name usable as a TypeScript binding: an identifier stays as it is, else
// every other character becomes "_" (and "_" leads when the result is empty or
// starts with a digit); a reserved word gets "_" appended.
std::string SafeName(std::string_view name);

// A double-quoted TypeScript string holding `text` exactly, safe inside page
// script (U+2028 and U+2029 escaped). Invalid UTF-8 is written as U+FFFD.
std::string Quote(std::string_view text);

// The key of an event in the generated `events` object: separators dropped
// and the next character upper-cased, the first one lower-cased
// ("app:theme-changed" → appThemeChanged); the quoted event name when that
// leaves no identifier.
std::string EventKey(std::string_view event);

// A type's TypeScript name from its (possibly qualified, possibly generic)
// name: "Page[example.com/app.Item]" and "Page<app::Item>" both give PageItem.
// Made safe.
std::string TypeName(std::string_view qualified);

// The capitalised last element of a package path ("example.com/app" and
// "pello::store" give App and Store), put in front of a type name that another
// type already holds. Made safe; empty for an empty path.
std::string PackagePrefix(std::string_view package_path);

// A documentation comment at indentation `indent`; empty for an empty text.
std::string DocComment(std::string_view indent, std::string_view text);

// The array form of a type form: "string[]", "(string | null)[]".
std::string ArrayForm(std::string_view form);

}  // namespace wisp::tsgen
