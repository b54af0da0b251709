/*
 * Maps the environment calls onto the wide Windows API.
 */
#include <windows.h>

#include "base/env.h"
#include "base/utf.h"

namespace wisp {

std::string GetEnv(std::string_view name) {
  std::wstring wname = ToWide(name);
  // With no buffer, the call gives the needed size with the null included, or 0 when unset.
  DWORD n = GetEnvironmentVariableW(wname.c_str(), nullptr, 0);
  if (n == 0) return {};
  std::wstring value(n, L'\0');
  n = GetEnvironmentVariableW(wname.c_str(), value.data(), n);
  // The filled call returns the length without the null, so resize drops it.
  value.resize(n);
  return FromWide(value);
}

void SetEnv(std::string_view name, std::string_view value) {
  SetEnvironmentVariableW(ToWide(name).c_str(), ToWide(value).c_str());
}

void UnsetEnv(std::string_view name) { SetEnvironmentVariableW(ToWide(name).c_str(), nullptr); }

}  // namespace wisp
