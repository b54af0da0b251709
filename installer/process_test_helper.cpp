// A helper program for the process tests: writes each argument after the
// first on its own line, alternating standard output and standard error, and
// exits with the status given as the first argument.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>
// windows.h first: shellapi.h needs its macros.
#include <shellapi.h>

#include "base/utf.h"
#endif

int main() {
  std::vector<std::string> args;
#ifdef _WIN32
  int argc = 0;
  LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  for (int i = 1; i < argc; ++i) args.push_back(wisp::FromWide(argv[i]));
  LocalFree(argv);
  // Bytes as they are: no CR added before LF.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
#else
  std::FILE* f = std::fopen("/proc/self/cmdline", "rb");
  std::string all;
  for (int c; (c = std::fgetc(f)) != EOF;) all += static_cast<char>(c);
  std::fclose(f);
  for (size_t start = all.find('\0') + 1; start < all.size();) {
    size_t end = all.find('\0', start);
    args.push_back(all.substr(start, end - start));
    start = end + 1;
  }
#endif
  if (args.empty()) return 100;
  for (size_t i = 1; i < args.size(); ++i) {
    std::FILE* out = i % 2 ? stdout : stderr;
    std::fprintf(out, "[%s]\n", args[i].c_str());
    std::fflush(out);
  }
  return std::atoi(args[0].c_str());
}
