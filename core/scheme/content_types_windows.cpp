// The content types registered with Windows: HKEY_CLASSES_ROOT\.ext "Content Type".
#ifdef _WIN32

#include <windows.h>

#include <iterator>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "core/scheme/content_types.h"

namespace wisp {

ExtensionTable ReadRegisteredContentTypes(HKEY classes_root) {
  ExtensionTable table;
  if (!Advapi32().RegEnumKeyExW || !Advapi32().RegGetValueW) return table;
  wchar_t name[256];
  for (DWORD index = 0;; ++index) {
    DWORD name_len = static_cast<DWORD>(std::size(name));
    LONG rc = Advapi32().RegEnumKeyExW(classes_root, index, name, &name_len, nullptr, nullptr, nullptr, nullptr);
    if (rc == ERROR_NO_MORE_ITEMS) break;
    if (rc == ERROR_MORE_DATA) continue;  // longer than any extension
    if (rc != ERROR_SUCCESS) break;
    if (name_len < 2 || name[0] != L'.') continue;
    std::string ext = NormalizeExtension(FromWide(std::wstring_view(name, name_len)));
    if (ext.empty()) continue;
    wchar_t value[256];
    DWORD value_size = sizeof value;
    rc = Advapi32().RegGetValueW(classes_root, name, L"Content Type", RRF_RT_REG_SZ, nullptr, value, &value_size);
    if (rc != ERROR_SUCCESS) continue;
    // Whatever a program registered is checked like any outside text before it
    // can reach a response header.
    std::string type = NormalizeContentType(FromWide(std::wstring_view(value)));
    if (!type.empty()) table.emplace(std::move(ext), std::move(type));
  }
  return table;
}

ExtensionTable ReadPlatformContentTypes() { return ReadRegisteredContentTypes(HKEY_CLASSES_ROOT); }

}  // namespace wisp

#endif  // _WIN32
