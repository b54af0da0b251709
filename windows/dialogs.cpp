/*
 * Shows a message box through the task dialog when comctl32 exports TaskDialogIndirect, and
 * through MessageBoxW otherwise, then passes the pressed button and checkbox state to the
 * callback. The wide strings are built first and kept alive until the dialog returns, because the
 * config and button array hold only pointers into them. Each button gets an ID of 100 plus its
 * index, and TaskDialogResponse maps that ID back, given the cancel ID as a fallback. Whichever
 * path runs, the callback gets no error.
 */
#include "windows/dialogs.h"

#include <windows.h>
#include <commctrl.h>

#include <string>
#include <vector>

#include "base/system_dlls.h"
#include "base/utf.h"
#include "windows/message_box_rules.h"

namespace wisp::windows {

namespace {

using TaskDialogIndirectFn = decltype(&::TaskDialogIndirect);

// The task dialog lives only in version 6 of the common controls, which the
// program's manifest selects: the DLL is loaded by name (restricted to the
// system folder), so the activation context can redirect the load to version
// 6; the full-path tables would always get version 5.82.
TaskDialogIndirectFn TaskDialog() {
  // Resolved once per process, and static initialization makes that thread-safe. A missing DLL or
  // export leaves the pointer null, which sends every later call to the legacy box. The module is
  // never freed here, so the pointer stays valid.
  static const TaskDialogIndirectFn fn = [] {
    HMODULE module = LoadLibraryExW(L"comctl32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
    FARPROC proc = module ? GetProcAddress(module, "TaskDialogIndirect") : nullptr;
    return reinterpret_cast<TaskDialogIndirectFn>(reinterpret_cast<void*>(proc));
  }();
  return fn;
}

platform::MessageBoxResult Legacy(const platform::MessageBoxOptions& o, size_t buttons) {
  platform::MessageBoxResult result;
  // Starts as the cancel answer, so a missing MessageBoxW still reports cancellation.
  result.Response = o.CancelID;
  if (!User32().MessageBoxW) return result;
  int pressed = User32().MessageBoxW(nullptr, ToWide(LegacyMessageBoxText(o)).c_str(), ToWide(o.Title).c_str(),
                                     LegacyMessageBoxStyle(buttons, o.Type));
  result.Response = LegacyMessageBoxResponse(pressed, buttons, o.CancelID);
  return result;
}

}  // namespace

void WinDialogs::ShowMessageBox(std::shared_ptr<platform::Window>, const platform::MessageBoxOptions& options,
                                std::function<void(platform::MessageBoxResult, std::optional<Error>)> done) {
  std::vector<std::string> labels = options.Buttons;
  if (labels.empty()) labels.push_back("OK");
  platform::MessageBoxResult result;
  TaskDialogIndirectFn task_dialog = TaskDialog();
  if (!task_dialog) {
    result = Legacy(options, labels.size());
  } else {
    std::wstring title = ToWide(options.Title);
    std::wstring message = ToWide(options.Message);
    std::wstring detail = ToWide(options.Detail);
    std::wstring check = ToWide(options.CheckboxLabel);
    std::vector<std::wstring> wide_labels;
    for (const std::string& label : labels) wide_labels.push_back(ToWide(label));
    std::vector<TASKDIALOG_BUTTON> buttons;
    for (size_t i = 0; i < wide_labels.size(); ++i) {
      // IDs start at 100, clear of standard IDs such as IDOK (1) and IDCANCEL (2). So three labels
      // get 100, 101 and 102, and a click on label i comes back as 100 + i.
      buttons.push_back({static_cast<int>(100 + i), wide_labels[i].c_str()});
    }
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hInstance = GetModuleHandleW(nullptr);
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_SIZE_TO_CONTENT;
    if (options.CheckboxChecked) config.dwFlags |= TDF_VERIFICATION_FLAG_CHECKED;
    config.pszWindowTitle = title.c_str();
    if (uint16_t icon = TaskDialogIcon(options.Type)) config.pszMainIcon = MAKEINTRESOURCEW(icon);
    config.pszMainInstruction = message.c_str();
    if (!detail.empty()) config.pszContent = detail.c_str();
    config.cButtons = static_cast<UINT>(buttons.size());
    config.pButtons = buttons.data();
    // DefaultID indexes the labels the same way; when no buttons are given, the implied "OK" is
    // index 0.
    config.nDefaultButton = static_cast<int>(100 + options.DefaultID);
    if (!check.empty()) config.pszVerificationText = check.c_str();
    int pressed = 0;
    // Passed in and read back, so if the call fails before writing it, the requested state is what
    // gets reported.
    BOOL checked = options.CheckboxChecked;
    HRESULT hr = task_dialog(&config, &pressed, nullptr, &checked);
    // A failed HRESULT or an unknown ID is left to TaskDialogResponse, which is handed the cancel
    // ID to fall back on.
    result.Response = TaskDialogResponse(SUCCEEDED(hr), pressed, buttons.size(), options.CancelID);
    result.CheckboxChecked = checked != FALSE;
  }
  if (done) done(result, std::nullopt);
}

}  // namespace wisp::windows
