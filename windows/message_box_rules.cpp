/*
 * Maps a message type ("info", "question", "error", "warning") to a task-dialog icon or legacy
 * message-box style bits, joins message and detail, and turns the id of a pressed button back into
 * a button index, falling back to `cancel_id` when the id names no button.
 */
#include "windows/message_box_rules.h"

namespace wisp::windows {

namespace {
// The Win32 values, written out because this file includes no Windows header.
constexpr uint16_t kInformationIcon = 0xFFFD, kErrorIcon = 0xFFFE, kWarningIcon = 0xFFFF;
constexpr unsigned kOk = 0, kOkCancel = 1, kYesNoCancel = 3;
constexpr unsigned kIconInformation = 0x40, kIconError = 0x10, kIconWarning = 0x30;
constexpr int kIdOk = 1, kIdCancel = 2, kIdYes = 6, kIdNo = 7;
constexpr int kFirstButtonId = 100;
}  // namespace

uint16_t TaskDialogIcon(const std::string& type) {
  if (type == "info" || type == "question") return kInformationIcon;
  if (type == "error") return kErrorIcon;
  if (type == "warning") return kWarningIcon;
  return 0;
}

int64_t TaskDialogResponse(bool ok, int id, size_t buttons, int64_t cancel_id) {
  // The `id >= kFirstButtonId` test keeps the size_t cast from wrapping; with 3 buttons, id 101
  // gives index 1, while 99 or 103 give `cancel_id`.
  if (ok && id >= kFirstButtonId && static_cast<size_t>(id - kFirstButtonId) < buttons) return id - kFirstButtonId;
  return cancel_id;
}

unsigned LegacyMessageBoxStyle(size_t buttons, const std::string& type) {
  // Counts other than 2 or 3 (0, 1, 4 and more) get a plain OK box; 3 buttons of type "warning"
  // give 3 | 0x30 = 0x33.
  unsigned style = buttons == 2 ? kOkCancel : buttons == 3 ? kYesNoCancel : kOk;
  if (type == "info" || type == "question") style |= kIconInformation;
  else if (type == "error") style |= kIconError;
  else if (type == "warning") style |= kIconWarning;
  return style;
}

std::string LegacyMessageBoxText(const platform::MessageBoxOptions& options) {
  if (options.Detail.empty()) return options.Message;
  return options.Message + "\n\n" + options.Detail;
}

int64_t LegacyMessageBoxResponse(int pressed, size_t buttons, int64_t cancel_id) {
  switch (pressed) {
    case kIdOk:
    case kIdYes:
      return 0;
    case kIdNo:
      return 1;
    case kIdCancel:
      // Cancel stands for the last button: with 3 buttons it returns 2.
      return buttons >= 2 ? static_cast<int64_t>(buttons) - 1 : cancel_id;
    default:
      return cancel_id;
  }
}

}  // namespace wisp::windows
