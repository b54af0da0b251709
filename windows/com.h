#pragma once
// COM and Win32 helpers shared by every file of the Windows backend: failure
// codes as errors, reference counting, streams, UTF-16 text, identifiers,
// the DPI of a window and the Windows build.
//
// UI thread for COM objects of the UI thread's apartment (all of ours); the
// text, identifier and stream helpers may be used on any thread.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros
#include <objidl.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"
#include "base/result.h"
#include "windows/com_text.h"
#include "windows/guid.h"

namespace wisp::windows {

// A failure code: bit 31 set.
constexpr bool Failed(HRESULT result) { return (static_cast<uint32_t>(result) & 0x80000000u) != 0; }

// "wisp: <operation> failed (HRESULT 0x80070005)"; `operation` names the
// interface and method ("ICoreWebView2::Navigate") or the function.
Error HresultError(std::string_view operation, HRESULT result);

// Reference counting that tolerates null.
inline void AddRef(IUnknown* object) {
  if (object) object->AddRef();
}
inline void Release(IUnknown* object) {
  if (object) object->Release();
}

// The object's `T` interface (with a reference the caller owns), or null on
// failure or for a null object.
template <class T>
T* QueryInterface(IUnknown* object, const IID& iid) {
  if (!object) return nullptr;
  void* out = nullptr;
  if (Failed(object->QueryInterface(iid, &out))) return nullptr;
  return static_cast<T*>(out);
}

// Owns one reference to a COM object.
template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller owns (a creation function's out value).
  static ComPtr Adopt(T* p) {
    ComPtr c;
    c.p_ = p;
    return c;
  }
  // Adds a reference of its own.
  static ComPtr Share(T* p) {
    AddRef(p);
    return Adopt(p);
  }
  ComPtr(const ComPtr& other) : p_(other.p_) { AddRef(p_); }
  ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }
  ~ComPtr() { Release(p_); }

  T* Get() const { return p_; }
  T* operator->() const { return p_; }
  explicit operator bool() const { return p_ != nullptr; }
  // For a creation function's out parameter: drops the current object first.
  T** Put() {
    Reset();
    return &p_;
  }
  void Reset() { Release(std::exchange(p_, nullptr)); }
  // Hands the reference to the caller.
  T* Detach() { return std::exchange(p_, nullptr); }

 private:
  T* p_ = nullptr;
};

// The whole stream from its current position, in 64 KiB reads. Stops at the
// first failed read, an empty read, or a short read that reports S_FALSE.
std::string ReadStream(IStream* stream);

// A new stream over a copy of `bytes` (an empty stream for none); null when the
// system cannot make one.
ComPtr<IStream> MemStream(std::string_view bytes);

// UTF-8 to NUL-terminated UTF-16 (see Utf16Text for the rules); c_str() is
// what Win32 takes.
std::wstring U16(std::string_view text);
// The number of UTF-16 units U16 gives, without the terminator.
size_t Utf16Units(std::string_view text);
// NUL-terminated UTF-16 to UTF-8; empty for null.
std::string Wstr(const wchar_t* text);
// The same for a string a COM call returned, which it then frees (CoTaskMemFree).
std::string TakeWstr(wchar_t* text);

// The identifier from its 36-character text; all zero when the text is not one
// (the constants of the backend are checked by its tests).
constexpr GUID Guid(std::string_view text) {
  auto parts = ParseGuid(text);
  if (!parts) return GUID{};
  GUID g{parts->data1, parts->data2, parts->data3, {}};
  for (int i = 0; i < 8; ++i) g.Data4[i] = parts->data4[i];
  return g;
}

// The window's DPI: GetDpiForWindow, else GetDpiForSystem, else 96 (the
// functions are missing before Windows 10 1607 and answer 0 on failure).
UINT DpiOf(HWND hwnd);

// The Windows build for version checks (see ComparableBuild); read once.
uint32_t OsBuild();

// An export of comctl32.dll as the UI thread's activation context selects it
// (version 6 once the backend's Init ran), from the system folder only; null
// when there is none (TaskDialogIndirect exists only in version 6).
void* CommonControl(const char* name);

}  // namespace wisp::windows
