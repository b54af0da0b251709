/*
 * Reads the process's arguments and executable path from the operating system, strips the
 * framework's login marker, and judges launch arguments as URLs or file URLs. The executable path
 * is read once into a string that is never freed. Reading it is forced during static
 * initialisation, so a later move of the file does not change it. NameFromExecutable derives the
 * default application name from that path.
 */
#include "core/app/args.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "base/url.h"
#include "core/app/paths.h"

#if defined(_WIN32)
#include "base/system_dlls.h"
#include "base/utf.h"
#endif

namespace wisp {

std::string LaunchURLScheme(const std::string& arg) {
  // Only the part up to the first colon is parsed, so the URL parser's scheme
  // rule decides without judging the rest of the argument.
  size_t colon = arg.find(':');
  if (colon == std::string::npos) return {};
  // Keeps the colon so the parser sees "scheme:" with nothing after it.
  auto url = ParseURL(std::string_view(arg).substr(0, colon + 1));
  // The two-character minimum turns drive letters away: "C:\x" parses to scheme "c", so the result
  // is empty.
  if (!url.ok() || url->scheme.size() < 2) return {};
  return url->scheme;
}

std::string PathOfFileURL(const std::string& url) {
  auto parsed = ParseURL(url);
  if (!parsed.ok()) return {};
  // "file:name" keeps its path escaped in the opaque part.
  std::string path = parsed->path;
  if (!parsed->opaque.empty()) path = PathUnescape(parsed->opaque).ValueOr({});
#if defined(_WIN32)
  // Drops the slash before a drive letter: "/C:/x" becomes "C:/x".
  if (path.size() >= 3 && path[0] == '/' && path[2] == ':') path.erase(0, 1);
#endif
  return path;
}

bool StripLoginMarker(std::vector<std::string>& args) {
  if (args.size() < 2) return false;
  // The search starts after the program path, so a lone argument equal to the marker is kept; only
  // the first match is erased.
  auto it = std::find(args.begin() + 1, args.end(), kLoginMarker);
  if (it == args.end()) return false;
  args.erase(it);
  return true;
}

std::vector<std::string> ProcessArgs() {
  std::vector<std::string> args;
#if defined(_WIN32)
  int count = 0;
  // When Shell32 offers no CommandLineToArgvW, the list stays empty.
  if (!Shell32().CommandLineToArgvW) return args;
  LPWSTR* wide = Shell32().CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return args;
  for (int i = 0; i < count; ++i) args.push_back(FromWide(wide[i]));
  LocalFree(wide);
#else
  // /proc/self/cmdline ends each argument with a NUL; splitting on NUL gives them in order, and a
  // missing final NUL still yields the last one.
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t start = 0;
  while (start < all.size()) {
    size_t end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
#endif
  return args;
}

namespace {

std::string ReadExecutablePath() {
#if defined(_WIN32)
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    // A return equal to the buffer size means the path was cut short, so the buffer doubles until
    // the count fits below it; 0 is failure and gives an empty path.
    DWORD n = GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) return {};
    if (n < buffer.size()) {
      buffer.resize(n);
      return FromWide(buffer);
    }
    buffer.resize(buffer.size() * 2);
  }
#else
  std::error_code ec;
  auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : path.string();
#endif
}

// Taken while the framework loads, before the program's own code runs.
[[maybe_unused]] const bool kExecutableRemembered = !ExecutablePath().empty();

}  // namespace

const std::string& ExecutablePath() {
  // Immortal, like the other process-wide state that workers may read at exit.
  static const std::string* path = new std::string(ReadExecutablePath());
  return *path;
}

std::string WorkingFolder() {
  std::error_code ec;
  auto path = std::filesystem::current_path(ec);
  return ec ? std::string() : TextOf(path);
}

}  // namespace wisp

namespace wisp {

std::string NameFromExecutable(const std::string& exe) {
  // An empty path gives an empty base, which falls through to "Wisp".
  std::string base = exe.empty() ? std::string() : TextOf(PathOf(exe).filename());
  // The length check keeps a bare "exe"; ".exe" is stripped to nothing and becomes "Wisp";
  // "a.exe.exe" loses one suffix only.
  if (base.size() > 3 && base.compare(base.size() - 4, 4, ".exe") == 0) base.resize(base.size() - 4);
  return base.empty() ? std::string("Wisp") : base;
}

}  // namespace wisp
