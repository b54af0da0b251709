/*
 * Implements ICoreWebView2EnvironmentOptions by hand: a struct whose first member points to a
 * constant table of eleven plain functions, so no C++ virtual-function layout is relied on. Each
 * object is owned by the LiveObjects registry, and QueryInterface, AddRef and Release all count
 * references through it. The getters copy the stored language and arguments out with
 * CoTaskMemAlloc, report the fixed target version and refuse single sign-on. Every setter returns
 * S_OK and changes nothing.
 */
#include "windows/environment_options.h"

#include <cstring>
#include <memory>
#include <string>

#include "base/system_dlls.h"
#include "windows/com.h"
#include "windows/live_objects.h"
#include "windows/webview2_api.h"

namespace wisp::windows {
namespace {

struct Options;

// ICoreWebView2EnvironmentOptions's eleven entries, in the interface's order.
struct OptionsTable {
  // Each entry takes Options* where COM passes the interface pointer; the two share one address
  // because table is the first member.
  HRESULT(STDMETHODCALLTYPE* QueryInterface)(Options* self, REFIID iid, void** out);
  ULONG(STDMETHODCALLTYPE* AddRef)(Options* self);
  ULONG(STDMETHODCALLTYPE* Release)(Options* self);
  HRESULT(STDMETHODCALLTYPE* GetAdditionalBrowserArguments)(Options* self, LPWSTR* value);
  HRESULT(STDMETHODCALLTYPE* PutAdditionalBrowserArguments)(Options* self, LPCWSTR value);
  HRESULT(STDMETHODCALLTYPE* GetLanguage)(Options* self, LPWSTR* value);
  HRESULT(STDMETHODCALLTYPE* PutLanguage)(Options* self, LPCWSTR value);
  HRESULT(STDMETHODCALLTYPE* GetTargetCompatibleBrowserVersion)(Options* self, LPWSTR* value);
  HRESULT(STDMETHODCALLTYPE* PutTargetCompatibleBrowserVersion)(Options* self, LPCWSTR value);
  HRESULT(STDMETHODCALLTYPE* GetAllowSingleSignOn)(Options* self, BOOL* allow);
  HRESULT(STDMETHODCALLTYPE* PutAllowSingleSignOn)(Options* self, BOOL allow);
};

struct Options {
  const OptionsTable* table;  // first: COM reads the entries through it
  // Starts at one, for the reference NewEnvironmentOptions hands its caller.
  LONG refs = 1;
  std::wstring language;
  std::wstring args;
};

LiveObjects<Options>& Live() { return LiveObjects<Options>::Get(); }

// A copy the caller frees with CoTaskMemFree; null for an empty text.
HRESULT CopyOut(const std::wstring& text, LPWSTR* out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // An empty text reads as null with S_OK, not as an allocated empty string.
  if (text.empty()) return S_OK;
  // The allocator is looked up in ole32 at run time and may be absent, in which case this reports
  // out of memory.
  auto* alloc = Ole32().CoTaskMemAlloc;
  if (!alloc) return E_OUTOFMEMORY;
  // Includes the terminator: "en" copies 3 wide characters, 6 bytes.
  size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  auto* copy = static_cast<wchar_t*>(alloc(bytes));
  if (!copy) return E_OUTOFMEMORY;
  std::memcpy(copy, text.c_str(), bytes);
  *out = copy;
  return S_OK;
}

constexpr GUID kIidUnknown = Guid("00000000-0000-0000-C000-000000000046");

HRESULT STDMETHODCALLTYPE OptionsQueryInterface(Options* self, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  // Only IUnknown and the options interface are answered; any other IID clears *out.
  if (!IsEqualGUID(iid, kIidUnknown) && !IsEqualGUID(iid, wv2::IID_ICoreWebView2EnvironmentOptions)) {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The returned pointer carries a reference of its own, as the test checks by releasing it back
  // to one.
  Live().AddRef(self);
  *out = self;
  return S_OK;
}

ULONG STDMETHODCALLTYPE OptionsAddRef(Options* self) { return Live().AddRef(self); }
ULONG STDMETHODCALLTYPE OptionsRelease(Options* self) { return Live().Release(self); }

HRESULT STDMETHODCALLTYPE GetArguments(Options* self, LPWSTR* value) { return CopyOut(self->args, value); }
HRESULT STDMETHODCALLTYPE GetLanguage(Options* self, LPWSTR* value) { return CopyOut(self->language, value); }
HRESULT STDMETHODCALLTYPE GetTargetVersion(Options*, LPWSTR* value) { return CopyOut(kTargetBrowserVersion, value); }
HRESULT STDMETHODCALLTYPE GetSingleSignOn(Options*, BOOL* allow) {
  if (!allow) return E_POINTER;
  *allow = FALSE;
  return S_OK;
}
HRESULT STDMETHODCALLTYPE IgnoreText(Options*, LPCWSTR) { return S_OK; }
HRESULT STDMETHODCALLTYPE IgnoreBool(Options*, BOOL) { return S_OK; }

// The order must match OptionsTable exactly: each get slot holds its getter and each put slot an
// ignoring function.
constexpr OptionsTable kTable = {
    OptionsQueryInterface, OptionsAddRef,   OptionsRelease, GetArguments,    IgnoreText,    GetLanguage,
    IgnoreText,            GetTargetVersion, IgnoreText,    GetSingleSignOn, IgnoreBool,
};

}  // namespace

IUnknown* NewEnvironmentOptions(std::string_view language, std::string_view arguments) {
  auto options = std::make_unique<Options>();
  options->table = &kTable;
  options->language = U16(language);
  options->args = U16(arguments);
  // The registry takes ownership, and the raw pointer stays valid until the last Release removes
  // it, as the lifetime test shows.
  Options* raw = Live().Add(std::move(options));
  // The first member points at the entries in the interface's order, which is
  // all an ICoreWebView2EnvironmentOptions* is.
  return reinterpret_cast<IUnknown*>(raw);
}

size_t LiveEnvironmentOptions() { return Live().Size(); }

}  // namespace wisp::windows
