// A stand-in for the WebView2 loader and the runtime's client DLL, for tests
// under Wine, where no runtime exists. It records each call and behaves like a
// runtime that rejects the options it is given:
// - the loader's export fails at once (E_NOTIMPL);
// - the runtime's export reports E_INVALIDARG through the completion when it
//   gets options, and completes with an environment object otherwise (a bare
//   IUnknown that only counts references: the code under test only keeps it).

#include <cwchar>

#include "windows/testdata/fake_runtime.h"
#include "windows/webview2_api.h"

using wisp::windows::testing::FakeCall;

namespace {

FakeCall calls[8];
int count = 0;

struct FakeEnvironment {
  const void* table;
  LONG refs;
};
HRESULT STDMETHODCALLTYPE EnvQueryInterface(FakeEnvironment*, REFIID, void** out) {
  if (out) *out = nullptr;
  return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE EnvAddRef(FakeEnvironment* self) { return static_cast<ULONG>(++self->refs); }
ULONG STDMETHODCALLTYPE EnvRelease(FakeEnvironment* self) { return static_cast<ULONG>(--self->refs); }
struct {
  decltype(&EnvQueryInterface) q;
  decltype(&EnvAddRef) a;
  decltype(&EnvRelease) r;
} env_table = {EnvQueryInterface, EnvAddRef, EnvRelease};
FakeEnvironment environment = {&env_table, 1};

void CopyText(wchar_t* out, size_t size, const wchar_t* text) {
  std::wcsncpy(out, text ? text : L"", size - 1);
  out[size - 1] = L'\0';
}

FakeCall* Record(const char* entry, int first, int second, PCWSTR folder,
                 wisp::wv2::ICoreWebView2EnvironmentOptions* options) {
  if (count == 8) return nullptr;
  FakeCall* call = &calls[count++];
  *call = FakeCall{};
  call->entry = entry;
  call->first = first;
  call->second = second;
  CopyText(call->user_data_folder, MAX_PATH, folder);
  call->had_options = options != nullptr;
  if (options) {
    LPWSTR text = nullptr;
    if (SUCCEEDED(options->get_Language(&text))) CopyText(call->language, 64, text);
    CoTaskMemFree(text);
    text = nullptr;
    if (SUCCEEDED(options->get_AdditionalBrowserArguments(&text))) CopyText(call->arguments, 512, text);
    CoTaskMemFree(text);
  }
  return call;
}

}  // namespace

extern "C" {

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateCoreWebView2EnvironmentWithOptions(
    PCWSTR, PCWSTR folder, wisp::wv2::ICoreWebView2EnvironmentOptions* options,
    wisp::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler*) {
  Record("loader", 0, 0, folder, options);
  return E_NOTIMPL;
}

__declspec(dllexport) HRESULT STDAPICALLTYPE CreateWebViewEnvironmentWithOptionsInternal(
    BOOL first, int second, PCWSTR folder, wisp::wv2::ICoreWebView2EnvironmentOptions* options,
    wisp::wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler* handler) {
  Record("runtime", first, second, folder, options);
  if (options) {
    handler->Invoke(E_INVALIDARG, nullptr);
  } else {
    handler->Invoke(S_OK, reinterpret_cast<wisp::wv2::ICoreWebView2Environment*>(&environment));
  }
  return S_OK;
}

__declspec(dllexport) int FakeCalls() { return count; }
__declspec(dllexport) const FakeCall* FakeCallAt(int index) { return index >= 0 && index < count ? &calls[index] : nullptr; }
__declspec(dllexport) LONG FakeEnvironmentRefs() { return environment.refs; }

}  // extern "C"
