#include "windows/com.h"

#include <cwchar>

#include "base/system_dlls.h"
#include "base/utf.h"

namespace wisp::windows {

Error HresultError(std::string_view operation, HRESULT result) {
  return Error(HresultText(operation, static_cast<uint32_t>(result)));
}

std::string ReadStream(IStream* stream) {
  std::string out;
  if (!stream) return out;
  constexpr ULONG kChunk = 64 * 1024;
  for (;;) {
    size_t at = out.size();
    out.resize(at + kChunk);
    ULONG got = 0;
    HRESULT hr = stream->Read(out.data() + at, kChunk, &got);
    if (Failed(hr)) got = 0;
    out.resize(at + got);
    // S_FALSE: fewer bytes than asked for, and the stream has no more.
    if (Failed(hr) || got == 0 || hr == S_FALSE) break;
  }
  return out;
}

ComPtr<IStream> MemStream(std::string_view bytes) {
  auto create = Shlwapi().SHCreateMemStream;
  if (!create) return {};
  // SHCreateMemStream copies the bytes; a null start with size 0 gives an empty stream.
  const BYTE* start = bytes.empty() ? nullptr : reinterpret_cast<const BYTE*>(bytes.data());
  return ComPtr<IStream>::Adopt(create(start, static_cast<UINT>(bytes.size())));
}

std::wstring U16(std::string_view text) {
  std::u16string units = Utf16Text(text);
  return std::wstring(units.begin(), units.end());
}

size_t Utf16Units(std::string_view text) { return Utf16Text(text).size(); }

std::string Wstr(const wchar_t* text) {
  if (!text) return {};
  return FromWide(std::wstring_view(text, std::wcslen(text)));
}

std::string TakeWstr(wchar_t* text) {
  std::string out = Wstr(text);
  if (text) {
    if (auto free = Ole32().CoTaskMemFree) free(text);
  }
  return out;
}

UINT DpiOf(HWND hwnd) {
  const auto& user32 = User32();
  if (user32.GetDpiForWindow) {
    if (UINT dpi = user32.GetDpiForWindow(hwnd)) return dpi;
  }
  if (user32.GetDpiForSystem) {
    if (UINT dpi = user32.GetDpiForSystem()) return dpi;
  }
  return USER_DEFAULT_SCREEN_DPI;
}

uint32_t OsBuild() {
  static const uint32_t build = [] {
    auto get = Ntdll().RtlGetVersion;
    if (!get) return uint32_t{0};
    RTL_OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (get(&info) != 0) return uint32_t{0};
    return ComparableBuild(info.dwMajorVersion, info.dwBuildNumber);
  }();
  return build;
}

void* CommonControl(const char* name) {
  // Each call looks again: which comctl32 a by-name load gives depends on the
  // activation context active now. The module stays loaded for the process.
  HMODULE module = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (!module) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(module, name));
}

}  // namespace wisp::windows
