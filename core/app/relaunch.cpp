/*
 * Ends the application by starting a new copy of the program. When a development marker is taken,
 * it instead writes the arguments as NUL-terminated bytes to the file the development tool names,
 * then exits with kRelaunchHandOverExit. Windows arguments are quoted here so the platform starter
 * can build one command line.
 */
#include "core/app/relaunch.h"

#include <cstdio>
#include <cstdlib>

#include "base/quote.h"
#include "core/app/crash_log.h"
#include "core/app/dev_mode.h"
#include "core/app/relaunch_os.h"

namespace wisp {

Status WriteRelaunchHandOver(const std::string& path, const std::vector<std::string>& args) {
  std::string bytes;
  for (const auto& arg : args) {
    bytes += arg;
    bytes += '\0';
  }
  return internal::WriteOwnerOnlyFile(path, bytes);
}

std::string QuoteWindowsArg(const std::string& arg) {
  // An argument with no blank, tab, newline, vertical tab or quote passes as it is; an empty one
  // becomes "" so that it still counts as an argument.
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
    } else if (c == '"') {
      // Before a quote, each pending backslash is doubled and one more escapes the quote, so two
      // backslashes followed by a quote become five and a quote.
      out.append(backslashes * 2 + 1, '\\');
      out += '"';
      backslashes = 0;
    } else {
      out.append(backslashes, '\\');
      out += c;
      backslashes = 0;
    }
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}

void RelaunchNow(const std::string& exe, std::vector<std::string> args, const std::vector<std::string>& own_args,
                 const std::string& working_folder) {
  // With own_args {exe, -x} and no args, the new copy gets {-x}; own_args of size one or less
  // leaves args empty.
  if (args.empty() && own_args.size() > 1) args.assign(own_args.begin() + 1, own_args.end());
  DevState dev = TakeDevMarker();
  if (dev.marker) {
    if (dev.relaunch_file.empty()) {
      std::fprintf(stderr, "wisp: this wisp dev cannot pass Relaunch's arguments to the build; update it\n");
    } else if (auto status = WriteRelaunchHandOver(dev.relaunch_file, args); !status.ok()) {
      std::fprintf(stderr, "wisp: cannot pass Relaunch's arguments to wisp dev: %s\n", status.Err().Text().c_str());
    }
    // _Exit runs no atexit handlers and flushes no streams, so the messages above are flushed
    // first; the process exits even when the hand-over failed.
    std::fflush(nullptr);
    std::_Exit(kRelaunchHandOverExit);
  }
  // A failed start is only printed, and the caller is not told.
  if (auto status = StartProcess(exe, args, working_folder); !status.ok())
    std::fprintf(stderr, "%s\n", status.Err().Text().c_str());
}

}  // namespace wisp
