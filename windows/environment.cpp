/*
 * Creates the process's WebView2 environment in one of two ways: through an allowed
 * WebView2Loader.dll beside the executable, or by finding an installed runtime and calling its
 * client DLL's entry directly. Start hands Prepare to the shared state machine, which then calls
 * the returned creation function with a language and arguments, and may call it again with other
 * values. CreateWith builds the options object and wraps the completion in a one-shot guarded by
 * the alive_ token. Every synchronous failure becomes a returned error and drops the pending
 * completion. The loader is looked up at most once per object.
 */
#include "windows/environment.h"

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <filesystem>
#include <memory>
#include <system_error>

#include "base/env.h"
#include "base/utf.h"
#include "base/utf_path.h"
#include "webview2/settings.h"
#include "windows/com_handler.h"
#include "windows/environment_options.h"
#include "windows/runtime_source.h"

namespace wisp::windows {
namespace {

constexpr char kLoaderFile[] = "WebView2Loader.dll";
constexpr char kCreating[] = "creating the WebView2 environment";

std::string TempFolder() {
  wchar_t buffer[MAX_PATH + 2] = {};
  // GetTempPathW returns the length without the terminator, or the size it needs when the buffer
  // is too small. Any count outside 1..MAX_PATH+1 is treated as failure and yields an empty path.
  DWORD n = GetTempPathW(MAX_PATH + 2, buffer);
  std::wstring_view path(buffer, n > 0 && n <= MAX_PATH + 1 ? n : 0);
  while (!path.empty() && (path.back() == L'\\' || path.back() == L'/')) path.remove_suffix(1);
  return FromWide(path);
}

HRESULT LastErrorResult() {
  DWORD code = GetLastError();
  // GetLastError can be zero after a failure, and HRESULT_FROM_WIN32(0) would be S_OK; E_FAIL
  // keeps the result a failure.
  return code ? HRESULT_FROM_WIN32(code) : E_FAIL;
}

template <class Fn>
Fn ProcOf(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

}  // namespace

Environment::Environment(Config config)
    : config_(std::move(config)), state_(config_.log ? config_.log : State::LogToStderr) {
  // Filling in the real machine here lets later code dereference config_.source without checking.
  if (!config_.source) config_.source = std::make_shared<MachineSource>();
}

Status Environment::Start(const platform::WindowOptions& options) {
  return state_.Start(options.NoBackgroundThrottling, options.Autoplay, [&] { return Prepare(options); });
}

void Environment::WhenReady(Waiter fn) {
  state_.WhenReady(std::move(fn));
}

bool Environment::Available() {
  switch (state_.CurrentOutcome()) {
    case webview2::Outcome::kAvailable:
      return true;
    case webview2::Outcome::kFailed:
      return false;
    case webview2::Outcome::kUndecided:
      break;
  }
  // Still undecided: an allowed loader that loads counts as available, as does a runtime Find
  // locates. call_once keeps the loader lookup sound when this is asked from any thread.
  return Loader() != nullptr || webview2::Find(*config_.source).ok();
}

Environment::LoaderFn Environment::Loader() {
  // Never even looked for without the application's consent: a program run
  // from a Downloads folder must not load a DLL someone placed beside it.
  if (!config_.use_loader) return nullptr;
  std::call_once(loader_once_, [this] {
    std::string path = webview2::JoinPath(ExecutableFolder(), kLoaderFile);
    // The file is checked through the source first, so a missing file never reaches
    // LoadLibraryExW. A failed load or a missing export leaves loader_ null for the life of the
    // object.
    if (!config_.source->FileExists(path)) return;
    // With a full path, LOAD_WITH_ALTERED_SEARCH_PATH resolves the loader's own dependencies from
    // its folder.
    HMODULE module = LoadLibraryExW(ToWide(path).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (module) loader_ = ProcOf<LoaderFn>(module, wv2::kLoaderExport);
  });
  return loader_;
}

Result<Environment::State::Creation> Environment::Prepare(const platform::WindowOptions& options) {
  std::string folder =
      webview2::UserDataFolder(GetEnv("LOCALAPPDATA"), TempFolder(), config_.app_name);
  // A folder that cannot be made is left to the runtime, whose creation then
  // fails with its own code; nothing here can do better.
  std::error_code ignored;
  std::filesystem::create_directories(PathOf(folder), ignored);

  std::string language = config_.language ? config_.language() : std::string();
  std::string arguments = webview2::BrowserArguments(options.NoBackgroundThrottling, options.Autoplay);
  LoaderFn loader = Loader();
  if (!loader) {
    // The loader reads these variables itself; the runtime's own entry does not.
    folder = webview2::OverrideUserDataFolder(folder, GetEnv(webview2::kUserDataVariable), ExecutableFolder());
    arguments = webview2::AppendArguments(arguments, GetEnv(webview2::kArgumentsVariable));
  }
  return State::Creation{
      std::move(language), std::move(arguments),
      [this, loader, folder](const std::string& language, const std::string& arguments, State::Completion done) {
        return CreateWith(loader, folder, language, arguments, std::move(done));
      }};
}

Status Environment::CreateWith(LoaderFn loader, const std::string& folder, const std::string& language,
                               const std::string& arguments, State::Completion done) {
  ComPtr<wv2::ICoreWebView2EnvironmentOptions> options;
  if (!language.empty() || !arguments.empty()) {
    // Adopt takes over the one reference NewEnvironmentOptions returns. When both texts are empty,
    // a null options pointer is passed instead.
    options = ComPtr<wv2::ICoreWebView2EnvironmentOptions>::Adopt(reinterpret_cast<wv2::ICoreWebView2EnvironmentOptions*>(
        NewEnvironmentOptions(language.empty() ? "" : webview2::ChromiumLanguage(language), arguments)));
  }
  // The runtime calls the handler once; the flag keeps a second call from
  // completing twice all the same.
  auto pending = std::make_shared<State::Completion>(std::move(done));
  // The weak pointer expires when the Environment is destroyed, so a late completion is dropped
  // instead of calling into freed state.
  auto complete = [pending, alive = std::weak_ptr<char>(alive_)](Result<EnvironmentRef> env) {
    // Moving out and nulling the shared slot means a second call, or a call after a synchronous
    // failure cleared the slot, does nothing.
    State::Completion fn = std::move(*pending);
    *pending = nullptr;
    if (fn && !alive.expired()) fn(std::move(env));
  };
  // Invoke(HRESULT errorCode, ICoreWebView2Environment* result). The code is
  // the low half of the first register.
  IUnknown* handler = NewHandler([complete](void* code, void* env) {
    // Only the low 32 bits are kept; the truncation discards whatever the upper half holds.
    auto hr = static_cast<HRESULT>(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(code)));
    if (Failed(hr) || !env) {
      // A success with a null environment still counts as a failure and is reported as E_POINTER.
      complete(HresultError(kCreating, Failed(hr) ? hr : E_POINTER));
      return;
    }
    complete(EnvironmentRef::Share(static_cast<wv2::ICoreWebView2Environment*>(env)));
  });
  // Owns the handler's initial reference until this function returns.
  auto handler_ref = ComPtr<IUnknown>::Adopt(handler);
  auto* typed_handler = HandlerAs<wv2::ICoreWebView2CreateCoreWebView2EnvironmentCompletedHandler>(handler);
  std::wstring wide_folder = U16(folder);

  if (loader) {
    HRESULT hr = loader(nullptr, wide_folder.c_str(), options.Get(), typed_handler);
    // On a synchronous failure the slot is cleared, so a handler call that arrives anyway cannot
    // complete a second time alongside the returned error.
    if (Failed(hr)) {
      *pending = nullptr;
      return HresultError(wv2::kLoaderExport, hr);
    }
    return {};
  }

  // Without the loader, discovery runs again here, so the error text comes from Find.
  Result<webview2::Runtime> runtime = webview2::Find(*config_.source);
  if (!runtime.ok()) {
    *pending = nullptr;
    return Errorf("wisp: {}", runtime.Err());
  }
  std::string dll = webview2::ClientDLL(runtime->Folder, *config_.source);
  HMODULE module = LoadLibraryExW(ToWide(dll).c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module) {
    *pending = nullptr;
    return Errorf("wisp: cannot load the WebView2 Runtime at {}: {}", dll, HresultError("LoadLibraryExW", LastErrorResult()));
  }
  auto entry = ProcOf<wv2::CreateWebViewEnvironmentWithOptionsInternalFn>(module, wv2::kRuntimeExport);
  if (!entry) {
    *pending = nullptr;
    return Errorf("wisp: unsupported WebView2 Runtime at {}: {}", dll,
                  Errorf("no {} entry point (error {})", wv2::kRuntimeExport, static_cast<unsigned long>(GetLastError())));
  }
  // Passes 1 when the runtime's folder came from the environment variable and 0 when it came from
  // the registry.
  HRESULT hr = entry(TRUE, runtime->FromVariable ? 1 : 0, wide_folder.c_str(), options.Get(), typed_handler);
  if (Failed(hr)) {
    *pending = nullptr;
    return HresultError(kCreating, hr);
  }
  return {};
}

}  // namespace wisp::windows
