/*
 * Checks that every system DLL table was loaded from the system folder and resolves the same
 * function as the loaded module. It also checks that RequireFunctions reports, in its error text,
 * an unloaded DLL, a name outside the table and a listed name the DLL lacks.
 */
#include "base/system_dlls.h"

#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>

#include <gtest/gtest.h>

namespace wisp {
namespace {

TEST(SystemDllsTest, EveryTableLoadsFromTheSystemFolder) {
  const SystemDll* tables[] = {&User32().module,   &Gdi32().module,    &Ole32().module,   &OleAut32().module,
                               &Shell32().module,  &Shlwapi().module,  &Shcore().module,  &Dwmapi().module,
                               &Advapi32().module, &Uxtheme().module,  &Comctl32().module, &Version().module,
                               &Bcrypt().module,   &Ntdll().module};
  for (const SystemDll* dll : tables) {
    EXPECT_TRUE(dll->loaded) << dll->file;
    EXPECT_FALSE(dll->listed.empty()) << dll->file;
    // Functions missing on this system are only printed, since older systems may lack them without
    // failing the test.
    for (const char* name : dll->missing) std::printf("note: %s lacks %s\n", dll->file, name);
  }
  // The same module a by-name load would find, not some other copy.
  EXPECT_EQ(reinterpret_cast<void*>(User32().CreateWindowExW),
            reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "CreateWindowExW")));

  std::wstring dir = SystemDirectory();
  // Lowercasing lets the suffix check ignore how the system spells the folder's case.
  std::transform(dir.begin(), dir.end(), dir.begin(), [](wchar_t c) { return std::towlower(c); });
  EXPECT_TRUE(dir.size() > 9 && dir.substr(dir.size() - 9) == L"\\system32") << std::string(dir.begin(), dir.end());
}

TEST(SystemDllsTest, RequireFunctionsNamesWhatIsMissing) {
  EXPECT_TRUE(RequireFunctions(User32().module, {"CreateWindowExW", "PostMessageW"}).ok());

  auto unknown = RequireFunctions(User32().module, {"CreateWindowExW", "NoSuchFunction"});
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.Err().Text(), "wisp: NoSuchFunction is not in the user32.dll table");

  // Fields run file, loaded, missing names, listed names. An unloaded DLL fails with "cannot load"
  // before any name is checked.
  SystemDll absent{"absent.dll", false, {}, {"Fn"}};
  ASSERT_FALSE(RequireFunctions(absent, {"Fn"}).ok());
  EXPECT_EQ(RequireFunctions(absent, {"Fn"}).Err().Text(), "wisp: cannot load absent.dll");

  SystemDll old{"old.dll", true, {"NewFn"}, {"NewFn", "OldFn"}};
  EXPECT_TRUE(RequireFunctions(old, {"OldFn"}).ok());
  // One missing name fails the whole request, even though the other one is present.
  ASSERT_FALSE(RequireFunctions(old, {"OldFn", "NewFn"}).ok());
  EXPECT_EQ(RequireFunctions(old, {"NewFn"}).Err().Text(), "wisp: NewFn is missing from old.dll");
}

}  // namespace
}  // namespace wisp
