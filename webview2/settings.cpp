/*
 * Pure string helpers that decide where WebView2 keeps its data, which browser arguments it gets
 * and which UI language it shows. The folder is built from a base folder and the application's
 * name with unsafe characters replaced, and environment variable values can override the folder or
 * extend the arguments. Case is folded only for ASCII, so the results do not depend on the process
 * locale.
 */
#include "webview2/settings.h"

#include <vector>

#include "webview2/discovery.h"

namespace wisp::webview2 {

namespace {

// Only ASCII letters change; bytes of multi-byte UTF-8 characters are left as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string Uppered(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = Upper(c);
  return out;
}

// A drive-relative path such as "C:x" is not absolute, so it is joined to the executable's folder.
bool IsAbsolute(std::string_view path) {
  if (path.size() >= 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && (path[2] == '\\' || path[2] == '/')) {
    return true;
  }
  // UNC paths and paths from the current drive's root.
  return !path.empty() && (path[0] == '\\' || path[0] == '/');
}

// Empty parts are skipped, so the result has no leading, trailing or doubled space: "" then "--a"
// gives "--a".
void AppendJoined(std::string& out, std::string_view part) {
  if (part.empty()) return;
  if (!out.empty()) out += ' ';
  out += part;
}

}  // namespace

std::string FolderName(std::string_view app_name) {
  if (app_name.empty()) return "Wisp";
  std::string out(app_name);
  for (char& c : out) {
    // UTF-8 continuation and lead bytes are all >= 0x80, so a byte test is a
    // code-point test for everything below U+0020.
    if (static_cast<unsigned char>(c) < 0x20 || std::string_view("<>:\"/\\|?*").find(c) != std::string_view::npos) {
      c = '_';
    }
  }
  return out;
}

std::string UserDataFolder(std::string_view local_app_data, std::string_view temp, std::string_view app_name) {
  return JoinPath(JoinPath(local_app_data.empty() ? temp : local_app_data, FolderName(app_name)), "WebView2");
}

std::string OverrideUserDataFolder(std::string_view folder, std::string_view variable, std::string_view exe_folder) {
  if (variable.empty()) return std::string(folder);
  if (IsAbsolute(variable)) return std::string(variable);
  return JoinPath(exe_folder, variable);
}

std::string AppendArguments(std::string_view arguments, std::string_view variable) {
  std::string out(arguments);
  AppendJoined(out, variable);
  return out;
}

std::string BrowserArguments(bool unthrottled, bool autoplay) {
  std::string out;
  if (unthrottled) AppendJoined(out, kUnthrottledArguments);
  if (autoplay) AppendJoined(out, kAutoplayArgument);
  return out;
}

// Splitting always yields at least one part ("" gives one empty part), so parts[0] exists. Region
// subtags are searched before the script, so "zh-Hant-HK" gives "zh-HK". "zh-Hans-SG" finds
// neither region nor Hant and becomes "zh-CN".
std::string ChromiumLanguage(std::string_view tag) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t end = tag.find('-', start);
    parts.push_back(tag.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  // Compared without case, so "ZH-hant" is Chinese, while "zhx-HK" is not and is returned
  // unchanged.
  if (Uppered(parts[0]) != "ZH") return std::string(tag);
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string region = Uppered(parts[i]);
    if (region == "HK" || region == "MO") return "zh-" + region;
    if (region == "TW") return "zh-TW";
  }
  for (size_t i = 1; i < parts.size(); ++i) {
    if (Uppered(parts[i]) == "HANT") return "zh-TW";
  }
  return "zh-CN";
}

}  // namespace wisp::webview2
