#include "windows/backend.h"

#include <cwchar>
#include <utility>

#include "base/error.h"
#include "base/system_dlls.h"
#include "windows/app_messages.h"
#include "windows/backend_impl.h"
#include "windows/com.h"
#include "windows/environment.h"
#include "windows/native_window.h"
#include "windows/window_state_math.h"

namespace wisp::windows {
namespace {

// The process's first thread: static initialisation runs on it, before main
// and so before any Init. The UI thread is this one for the program's life.
const DWORD kStartThread = GetCurrentThreadId();

std::atomic<WinBackend*> g_current{nullptr};

constexpr DWORD kStepWaitMs = 500;

// The text of a system error code, without the trailing line break.
std::string SystemErrorText(DWORD code) {
  wchar_t* buffer = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string text;
  if (n && buffer) {
    while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ')) --n;
    buffer[n] = 0;
    text = Wstr(buffer);
  }
  if (buffer) LocalFree(buffer);
  if (text.empty()) text = "system error " + std::to_string(code);
  return text;
}

// Common controls version 6 for the whole UI thread: shell32's own manifest
// (resource 124) asks for it, so the program needs no manifest of its own for
// themed controls and task dialogs. Kept active for the process's life.
void ActivateCommonControls() {
  std::wstring dir = SystemDirectory();
  std::wstring shell32 = dir + L"\\shell32.dll";
  ACTCTXW ctx{};
  ctx.cbSize = sizeof ctx;
  ctx.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID | ACTCTX_FLAG_ASSEMBLY_DIRECTORY_VALID;
  ctx.lpSource = shell32.c_str();
  ctx.lpAssemblyDirectory = dir.c_str();
  ctx.lpResourceName = MAKEINTRESOURCEW(124);
  HANDLE handle = CreateActCtxW(&ctx);
  if (handle == INVALID_HANDLE_VALUE) return;
  ULONG_PTR cookie = 0;
  if (!ActivateActCtx(handle, &cookie)) ReleaseActCtx(handle);
}

}  // namespace

void MessageTarget::ShowInactive(HWND hwnd) { User32().ShowWindow(hwnd, SW_SHOWNOACTIVATE); }

std::unique_ptr<platform::Backend> NewBackend() { return std::make_unique<WinBackend>(); }

WinBackend::WinBackend() : app_(*this) {}

WinBackend::~WinBackend() {
  // A backend the core never told about the exit (a test's, or one whose Run
  // failed) still takes its windows with it.
  if (AppHwnd() && GetCurrentThreadId() == User32().GetWindowThreadProcessId(AppHwnd(), nullptr)) Exiting();
  WinBackend* self = this;
  g_current.compare_exchange_strong(self, nullptr);
}

WinBackend* WinBackend::Current() { return g_current.load(std::memory_order_acquire); }

bool WinBackend::IsMainThread() { return GetCurrentThreadId() == kStartThread; }

Result<std::shared_ptr<platform::Window>> WinBackend::NewWindow(const platform::WindowOptions& options,
                                                                std::shared_ptr<platform::WindowHandler> handler) {
  return NewNativeWindow(*this, options, std::move(handler));
}

bool WinBackend::RestoreWindowState(platform::WindowOptions& options, const platform::Rect& pixels) {
  return ApplySavedBounds(CurrentScreen(), options, pixels);
}

bool WinBackend::WebViewAvailable() { return environment_ && environment_->Available(); }

Status WinBackend::Init(platform::AppHandler* handler, const platform::AppOptions& options) {
  handler_ = handler;
  name_ = options.Name;
  background_ = options.Background;
  environment_ = std::make_unique<Environment>(Environment::Config{
      .app_name = options.Name,
      .use_loader = options.UseWebView2Loader,
      .language = [this] { return app_.Languages().empty() ? std::string() : app_.Languages().front(); },
      .source = nullptr,
      .log = nullptr});
  g_current.store(this, std::memory_order_release);

  const auto& user32 = User32();
  WISP_TRY(RequireFunctions(user32.module,
                            {"CreateWindowExW", "DefWindowProcW", "DestroyWindow", "DispatchMessageW", "GetMessageW",
                             "MsgWaitForMultipleObjectsEx", "PeekMessageW", "PostMessageW", "PostQuitMessage",
                             "RegisterClassExW", "TranslateMessage"}));
  WISP_TRY(RequireFunctions(Ole32().module, {"CoInitializeEx", "CoTaskMemFree", "OleInitialize"}));

  // The UI thread is a single-threaded apartment: WebView2 and the shell's
  // objects live on it. S_FALSE (already initialised) is fine; a thread made
  // multi-threaded by someone else keeps that model.
  Ole32().CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);

  static bool process_prepared = false;
  if (!process_prepared) {
    if (user32.SetProcessDpiAwarenessContext) {
      user32.SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    }
    ActivateCommonControls();
  }
  WISP_TRY(RegisterClasses());

  HWND hwnd = user32.CreateWindowExW(0, kAppClass, L"", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleW(nullptr),
                                     nullptr);
  if (!hwnd) return Error("wisp: cannot create the application window");
  app_hwnd_.store(hwnd, std::memory_order_release);

  if (user32.RegisterWindowMessageW) {
    taskbar_created_ = user32.RegisterWindowMessageW(L"TaskbarCreated");
    taskbar_button_created_ = user32.RegisterWindowMessageW(L"TaskbarButtonCreated");
  }
  if (!process_prepared) {
    // Drag and drop and the OLE clipboard need OLE on the UI thread.
    Ole32().OleInitialize(nullptr);
    process_prepared = true;
  }
  menus_.ApplyTheme(theme_.IsDark());
  return {};
}

Status WinBackend::RegisterClasses() {
  static bool registered = false;
  if (registered) return {};
  const auto& user32 = User32();
  HINSTANCE instance = GetModuleHandleW(nullptr);
  HCURSOR arrow = user32.LoadCursorW ? user32.LoadCursorW(nullptr, IDC_ARROW) : nullptr;
  HICON large = nullptr, small = nullptr;
  if (user32.LoadImageW && user32.GetSystemMetrics) {
    large = static_cast<HICON>(user32.LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 user32.GetSystemMetrics(SM_CXICON),
                                                 user32.GetSystemMetrics(SM_CYICON), 0));
    small = static_cast<HICON>(user32.LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                 user32.GetSystemMetrics(SM_CXSMICON),
                                                 user32.GetSystemMetrics(SM_CYSMICON), 0));
  }
  struct ClassSpec {
    const wchar_t* name;
    UINT style;
  };
  const ClassSpec specs[] = {
      {kAppClass, CS_HREDRAW | CS_VREDRAW},
      {kWindowClass, CS_HREDRAW | CS_VREDRAW},
      {kCaptionClass, CS_DBLCLKS},
      {kShadowClass, CS_HREDRAW | CS_VREDRAW | CS_DROPSHADOW},
  };
  for (const ClassSpec& spec : specs) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.style = spec.style;
    wc.lpfnWndProc = &WinBackend::WindowProc;
    wc.hInstance = instance;
    wc.hIcon = large;
    wc.hIconSm = small;
    wc.hCursor = arrow;
    wc.lpszClassName = spec.name;
    if (!user32.RegisterClassExW(&wc)) {
      DWORD code = GetLastError();
      // A class left by an earlier backend of this process is ours already.
      if (code != ERROR_CLASS_ALREADY_EXISTS) {
        return Errorf("wisp: cannot register the window class: {}", SystemErrorText(code));
      }
    }
  }
  registered = true;
  return {};
}

Status WinBackend::Run() {
  const auto& user32 = User32();
  running_ = true;
  if (HWND hwnd = AppHwnd()) user32.PostMessageW(hwnd, kMsgReady, 0, 0);
  MSG msg;
  while (user32.GetMessageW(&msg, nullptr, 0, 0) > 0) {
    user32.TranslateMessage(&msg);
    user32.DispatchMessageW(&msg);
  }
  running_ = false;
  return {};
}

void WinBackend::Quit() { User32().PostQuitMessage(0); }

void WinBackend::Signal() {
  HWND hwnd = AppHwnd();
  if (!hwnd) return;
  bool expected = false;
  // Only the caller that raises the flag posts: at most one message is pending.
  if (!signaled_.compare_exchange_strong(expected, true, std::memory_order_acq_rel)) return;
  if (!User32().PostMessageW(hwnd, kMsgSignal, 0, 0)) signaled_.store(false, std::memory_order_release);
}

void WinBackend::Wake() {
  if (HWND hwnd = AppHwnd()) User32().PostMessageW(hwnd, kMsgWake, 0, 0);
}

void WinBackend::Step() {
  const auto& user32 = User32();
  // MWMO_INPUTAVAILABLE: input that an earlier peek saw but left queued (a
  // Wake posted just before this Step) still ends the wait at once.
  user32.MsgWaitForMultipleObjectsEx(0, nullptr, kStepWaitMs, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
  MSG msg;
  while (user32.PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Put it back for the outer Run loop, which must still end.
      user32.PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    user32.TranslateMessage(&msg);
    user32.DispatchMessageW(&msg);
  }
}

bool WinBackend::Post(std::function<void()> fn) {
  HWND hwnd = AppHwnd();
  if (!hwnd) return false;
  {
    std::lock_guard lock(posted_mu_);
    posted_.push_back(std::move(fn));
  }
  User32().PostMessageW(hwnd, kMsgPosted, 0, 0);
  return true;
}

void WinBackend::RunPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(posted_mu_);
    batch.swap(posted_);
  }
  for (auto& fn : batch) fn();
}

void WinBackend::Exiting() {
  HWND app = AppHwnd();
  if (IsExiting() || !app) return;
  const auto& user32 = User32();
  if (GetCurrentThreadId() != user32.GetWindowThreadProcessId(app, nullptr)) return;
  exiting_.store(true, std::memory_order_release);

  struct Collect {
    HWND app;
    std::vector<HWND> found;
  } collect{app, {}};
  auto visit = [](HWND hwnd, LPARAM param) -> BOOL {
    auto* c = reinterpret_cast<Collect*>(param);
    wchar_t name[64];
    if (hwnd == c->app || !User32().GetClassNameW(hwnd, name, 64)) return TRUE;
    for (const wchar_t* own : {kAppClass, kWindowClass, kCaptionClass, kShadowClass}) {
      if (std::wcscmp(name, own) == 0) {
        c->found.push_back(hwnd);
        break;
      }
    }
    return TRUE;
  };
  user32.EnumThreadWindows(GetCurrentThreadId(), visit, reinterpret_cast<LPARAM>(&collect));
  collect.found.push_back(app);
  for (HWND hwnd : collect.found) {
    if (user32.IsWindow(hwnd)) user32.DestroyWindow(hwnd);
  }
  app_hwnd_.store(nullptr, std::memory_order_release);
}

void WinBackend::AddRoute(RouteKind kind, HWND hwnd, MessageTarget* target) {
  routes_[static_cast<int>(kind)][hwnd] = target;
}

void WinBackend::RemoveRoute(HWND hwnd) {
  for (auto& routes : routes_) routes.erase(hwnd);
}

std::vector<std::pair<HWND, MessageTarget*>> WinBackend::Windows() const {
  const auto& windows = routes_[static_cast<int>(RouteKind::kWindow)];
  return {windows.begin(), windows.end()};
}

bool WinBackend::IsBackendWindow(HWND hwnd) const {
  return hwnd && routes_[static_cast<int>(RouteKind::kWindow)].count(hwnd) > 0;
}

LRESULT CALLBACK WinBackend::WindowProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  WinBackend* b = Current();
  if (b && !b->IsExiting()) {
    if (hwnd == b->AppHwnd()) {
      if (auto result = b->OnAppMessage(hwnd, message, wparam, lparam)) return *result;
    } else {
      for (auto& routes : b->routes_) {
        auto it = routes.find(hwnd);
        if (it == routes.end()) continue;
        if (auto result = it->second->OnMessage(hwnd, message, wparam, lparam)) return *result;
        break;
      }
    }
  }
  return User32().DefWindowProcW(hwnd, message, wparam, lparam);
}

std::optional<LRESULT> WinBackend::OnAppMessage(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  // Owner-drawn application menus, the tray, composition, the power and
  // network watchers, the clipboard watch and the hidden cookie view add
  // their handling here as they arrive; until then their messages take the
  // default path.
  platform::AppHandler* h = handler_;
  switch (message) {
    case WM_QUERYENDSESSION:
      return 1;  // the session may end; nothing here refuses
    case WM_ENDSESSION:
      if (wparam && h) h->Terminating();
      return 0;
    case WM_SETTINGCHANGE: {
      menus_.DropFonts();  // metrics or text scale may have changed
      std::u16string area;
      if (lparam) {
        const auto* text = reinterpret_cast<const wchar_t*>(lparam);
        area.assign(text, text + std::wcslen(text));
      }
      SettingChange change = ClassifySettingChange(static_cast<uint32_t>(wparam), area);
      if (change.report == SettingChange::Report::kTheme) {
        menus_.ApplyTheme(theme_.IsDark());
        // Menu bars the backend paints change colour with the theme.
        for (auto& [hwnd, target] : Windows()) {
          if (auto* w = dynamic_cast<NativeWindow*>(target)) w->RedrawMenuBar();
        }
        if (h) h->ThemeChanged();
      }
      if (h && change.report == SettingChange::Report::kLocale) h->LocaleChanged();
      return std::nullopt;
    }
    case WM_MEASUREITEM:
      // Popups owned by the application window (shown without a window).
      if (wparam == 0 && menus_.Measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lparam))) return TRUE;
      return std::nullopt;
    case WM_DRAWITEM:
      if (wparam == 0 && menus_.Draw(reinterpret_cast<const DRAWITEMSTRUCT*>(lparam))) return TRUE;
      return std::nullopt;
    case WM_MENUCHAR:
      return menus_.MenuChar(wparam, lparam);
    case WM_ENTERMENULOOP:
      menus_.HookOn();
      return std::nullopt;
    case WM_EXITMENULOOP:
      menus_.HookOff();
      return std::nullopt;
    case WM_DISPLAYCHANGE:
      if (h) h->DisplaysChanged();
      return std::nullopt;
    case WM_HOTKEY:
      if (h) h->HotkeyPressed(static_cast<int64_t>(wparam));
      return 0;
    case kMsgSignal:
      // Cleared before Dispatch, so that a Signal made during it posts again.
      signaled_.store(false, std::memory_order_release);
      if (h) h->Dispatch();
      return 0;
    case kMsgWake:
      return 0;
    case kMsgReady:
      if (h) h->Ready();
      return 0;
    case kMsgNetwork:
      if (h) h->NetworkChanged(Network().Status());
      return 0;
    case kMsgTray:
    case kMsgDeviceRemoved:
    case kMsgCookieViewClose:
    case kMsgTrayAddAll:
      return 0;
    case kMsgPosted:
      RunPosted();
      return 0;
    default:
      break;
  }
  if (taskbar_created_ && message == taskbar_created_) return 0;
  return std::nullopt;
}

}  // namespace wisp::windows
