#include "base/system_dlls.h"

#include "base/error.h"

namespace wisp {

std::wstring SystemDirectory() {
  wchar_t buffer[MAX_PATH];
  UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
  // 0 is a failure; a value of MAX_PATH or more is the size the path would need.
  if (n == 0 || n >= MAX_PATH) return L"C:\\Windows\\System32";
  return std::wstring(buffer, n);
}

Status RequireFunctions(const SystemDll& dll, std::initializer_list<std::string_view> names) {
  if (!dll.loaded) return Errorf("wisp: cannot load {}", dll.file);
  auto has = [](const std::vector<const char*>& list, std::string_view name) {
    for (const char* entry : list) {
      if (name == entry) return true;
    }
    return false;
  };
  for (std::string_view name : names) {
    if (!has(dll.listed, name)) return Errorf("wisp: {} is not in the {} table", name, dll.file);
    if (has(dll.missing, name)) return Errorf("wisp: {} is missing from {}", name, dll.file);
  }
  return {};
}

namespace {

// The DLL by its full path under the system folder; the search flag keeps the
// DLL's own dependencies in the system folder too.
HMODULE LoadSystemDll(SystemDll& dll, const wchar_t* file) {
  std::wstring path = SystemDirectory() + L"\\" + file;
  HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  dll.loaded = module != nullptr;
  return module;
}

template <class Fn>
void Resolve(HMODULE module, SystemDll& dll, const char* name, Fn& slot) {
  FARPROC proc = module ? GetProcAddress(module, name) : nullptr;
  // Through void*: a direct cast between unrelated function types draws -Wcast-function-type.
  slot = reinterpret_cast<Fn>(reinterpret_cast<void*>(proc));
  dll.listed.push_back(name);
  if (!proc && module) dll.missing.push_back(name);
}

}  // namespace

// One accessor per DLL: the table is built the first time it is asked for (a
// function-local static, so concurrent first calls wait for one build).
#define WISP_DLL_FN(name) Resolve(module, t.module, #name, t.name);
#define WISP_DLL_TABLE_BEGIN(Type, Accessor, file_a, file_w) \
  const Type& Accessor() {                                   \
    static const Type table = [] {                           \
      Type t;                                                \
      t.module.file = file_a;                                \
      HMODULE module = LoadSystemDll(t.module, file_w);
#define WISP_DLL_TABLE_END \
  return t;                \
  }();                     \
  return table;            \
  }

WISP_DLL_TABLE_BEGIN(User32Fns, User32, "user32.dll", L"user32.dll")
#include "base/dlls/user32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(Gdi32Fns, Gdi32, "gdi32.dll", L"gdi32.dll")
#include "base/dlls/gdi32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(Ole32Fns, Ole32, "ole32.dll", L"ole32.dll")
#include "base/dlls/ole32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(OleAut32Fns, OleAut32, "oleaut32.dll", L"oleaut32.dll")
#include "base/dlls/oleaut32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(Shell32Fns, Shell32, "shell32.dll", L"shell32.dll")
#include "base/dlls/shell32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(ShlwapiFns, Shlwapi, "shlwapi.dll", L"shlwapi.dll")
#include "base/dlls/shlwapi.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(ShcoreFns, Shcore, "shcore.dll", L"shcore.dll")
#include "base/dlls/shcore.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(DwmapiFns, Dwmapi, "dwmapi.dll", L"dwmapi.dll")
#include "base/dlls/dwmapi.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(Advapi32Fns, Advapi32, "advapi32.dll", L"advapi32.dll")
#include "base/dlls/advapi32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(UxthemeFns, Uxtheme, "uxtheme.dll", L"uxtheme.dll")
#include "base/dlls/uxtheme.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(Comctl32Fns, Comctl32, "comctl32.dll", L"comctl32.dll")
#include "base/dlls/comctl32.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(VersionFns, Version, "version.dll", L"version.dll")
#include "base/dlls/version.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(BcryptFns, Bcrypt, "bcrypt.dll", L"bcrypt.dll")
#include "base/dlls/bcrypt.inc"
WISP_DLL_TABLE_END

WISP_DLL_TABLE_BEGIN(NtdllFns, Ntdll, "ntdll.dll", L"ntdll.dll")
#include "base/dlls/ntdll.inc"
WISP_DLL_TABLE_END

}  // namespace wisp
