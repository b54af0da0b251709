#pragma once
// Typed tables of the system DLL functions the program calls, one per DLL.
//
// Windows only. The executable imports nothing but kernel32 and the C runtime at
// link time: every other system DLL is loaded by its full path under the system
// folder on first use (never through the DLL search path, where a planted copy
// beside the program would win), and its functions are found by name. Each
// field has the exact type of the function it stands for, so calls stay checked
// by the compiler and no import is emitted:
//
//   HWND hwnd = User32().CreateWindowExW(0, L"WispApp", L"", 0, 0, 0, 0, 0, nullptr, nullptr, instance, nullptr);
//
// A table lists its functions in base/dlls/<dll>.inc, one WISP_DLL_FN(Name) per
// line, sorted in byte order (`LC_ALL=C sort`); add a function by adding its line
// in order. A function (or a whole DLL) the system lacks is a null field: code
// that uses a function added in a later Windows version checks the pointer;
// code that cannot work without its functions calls RequireFunctions once up
// front, which names what is missing.
//
// Any thread: each table is filled once, on first use (thread-safe), and never
// changes afterwards.

#include <windows.h>
// The declarations the tables take their types from.
#include <bcrypt.h>
#include <commctrl.h>
#include <dwmapi.h>
#include <objbase.h>
#include <ole2.h>
#include <oleauto.h>
#include <shellapi.h>
#include <shellscalingapi.h>
#include <shlobj.h>
#include <shlwapi.h>
#include <uxtheme.h>
#include <winver.h>
// The SDK maps these names to their UTF-16 functions by macro, which would
// rename the project's own ReplaceFile (the backend contract) and ParseURL
// (base/url.h) in every file that includes this one. Windows code includes
// this header (or windows/com.h) rather than <windows.h> alone.
#undef ParseURL
#undef ReplaceFile

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

// ntdll's documented entry point; the SDK declares it only in the driver kit.
extern "C" NTSYSAPI LONG NTAPI RtlGetVersion(PRTL_OSVERSIONINFOW info);

namespace wisp {

// The system folder ("C:\Windows\System32" when the system will not say, or
// names a path longer than MAX_PATH).
std::wstring SystemDirectory();

// Where a table came from and what it lacks.
struct SystemDll {
  const char* file = "";              // "user32.dll"
  bool loaded = false;                // false: every function is missing
  std::vector<const char*> missing;   // functions the DLL does not export
  std::vector<const char*> listed;    // every function of the table
};

// Fails with "wisp: cannot load <file>" or "wisp: <name> is missing from <file>"
// for the first of `names` the table lacks; a name the table does not list at
// all is a mistake of the caller's ("wisp: <name> is not in the <file> table").
Status RequireFunctions(const SystemDll& dll, std::initializer_list<std::string_view> names);

#define WISP_DLL_FN(name) decltype(&::name) name = nullptr;

struct User32Fns {
#include "base/dlls/user32.inc"
  SystemDll module;
};
struct Gdi32Fns {
#include "base/dlls/gdi32.inc"
  SystemDll module;
};
struct Ole32Fns {
#include "base/dlls/ole32.inc"
  SystemDll module;
};
struct OleAut32Fns {
#include "base/dlls/oleaut32.inc"
  SystemDll module;
};
struct Shell32Fns {
#include "base/dlls/shell32.inc"
  SystemDll module;
};
struct ShlwapiFns {
#include "base/dlls/shlwapi.inc"
  SystemDll module;
};
struct ShcoreFns {
#include "base/dlls/shcore.inc"
  SystemDll module;
};
struct DwmapiFns {
#include "base/dlls/dwmapi.inc"
  SystemDll module;
};
struct Advapi32Fns {
#include "base/dlls/advapi32.inc"
  SystemDll module;
};
struct UxthemeFns {
#include "base/dlls/uxtheme.inc"
  SystemDll module;
};
// comctl32.dll of the system folder itself (version 5.82 unless an activation
// context redirects later loads by name; this table never follows one).
struct Comctl32Fns {
#include "base/dlls/comctl32.inc"
  SystemDll module;
};
struct VersionFns {
#include "base/dlls/version.inc"
  SystemDll module;
};
struct BcryptFns {
#include "base/dlls/bcrypt.inc"
  SystemDll module;
};
struct NtdllFns {
#include "base/dlls/ntdll.inc"
  SystemDll module;
};

#undef WISP_DLL_FN

const User32Fns& User32();
const Gdi32Fns& Gdi32();
const Ole32Fns& Ole32();
const OleAut32Fns& OleAut32();
const Shell32Fns& Shell32();
const ShlwapiFns& Shlwapi();
const ShcoreFns& Shcore();
const DwmapiFns& Dwmapi();
const Advapi32Fns& Advapi32();
const UxthemeFns& Uxtheme();
const Comctl32Fns& Comctl32();
const VersionFns& Version();
const BcryptFns& Bcrypt();
const NtdllFns& Ntdll();

}  // namespace wisp
