#pragma once
// The choices a native message box makes from its options, apart from the
// Win32 calls (windows/dialogs.cpp). Pure logic (no <windows.h>), tested
// natively.
//
// Any thread.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/records.h"

namespace wisp::windows {

// The task dialog's main icon for a message type (TD_*_ICON), 0 for none.
uint16_t TaskDialogIcon(const std::string& type);

// The button id the task dialog reports, mapped back to an index into the
// buttons: ids start at 100; anything else (Escape, the close box, a failed
// call) is the cancel index.
int64_t TaskDialogResponse(bool ok, int id, size_t buttons, int64_t cancel_id);

// MessageBoxW, for systems without the task dialog, cannot label its buttons:
// the style by button count and type, the text with the detail below the
// message, and the pressed IDOK/IDYES/IDNO/IDCANCEL mapped back to an index.
unsigned LegacyMessageBoxStyle(size_t buttons, const std::string& type);
std::string LegacyMessageBoxText(const platform::MessageBoxOptions& options);
int64_t LegacyMessageBoxResponse(int pressed, size_t buttons, int64_t cancel_id);

}  // namespace wisp::windows
