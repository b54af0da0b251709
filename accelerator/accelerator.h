#pragma once
// Keyboard shortcuts written as text ("CmdOrCtrl+Shift+S"): the one parser
// every menu and hot key goes through, and the plain values each backend needs
// to turn its result into native key codes.
//
//   auto acc = wisp::accelerator::Parse("CmdOrCtrl+Shift+s", "windows");
//   // acc->modifiers == kCtrl | kShift, acc->key == "s"
//   wisp::accelerator::MenuText(*acc);          // "Ctrl+Shift+S"
//   wisp::accelerator::VirtualKey(acc->key);    // 83
//
// Pieces are separated by "+"; every piece but the last is a modifier word,
// the last is the key ("Ctrl++" is Ctrl and the key "+"). Words and key names
// match without regard to case; a one-character key is kept lower-cased.
//
// Any thread; no state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace wisp::accelerator {

// Modifier bits of a parse result.
enum Modifier : uint8_t {
  kSuper = 1,  // the Windows key; Command on Apple platforms
  kCtrl = 2,
  kAlt = 4,
  kShift = 8,
};

struct Accelerator {
  uint8_t modifiers = 0;  // Modifier bits
  // Canonical key name: one lower-cased character, a named key ("Enter",
  // "PageUp", "+", ...), "F1".."F24" or "Num0".."Num9".
  std::string key;

  bool operator==(const Accelerator&) const = default;
};

// Parses `text` for the target `platform` ("windows", "linux", ...; "darwin"
// and "ios" make CmdOrCtrl mean Super instead of Ctrl). Returns the first
// error met and never a partial result; every error text begins with
// "accelerator: ".
Result<Accelerator> Parse(std::string_view text, std::string_view platform);

// The canonical text of a parse result: the modifiers present in the order
// Ctrl, Alt, Shift, Super, then the key ("+" written as "Plus"), joined with
// "+". Parsing it again for any platform gives the same result.
std::string CanonicalText(const Accelerator& acc);

// The shortcut text a Windows menu shows after the tab: "Ctrl", "Alt",
// "Shift", "Win" (those present, in this order) and the key, a one-character
// key in upper case, joined with "+" («Ctrl+Shift+S»).
std::string MenuText(const Accelerator& acc);

// The text for an item's accelerator as a Windows menu shows it, or "" when
// it is empty or does not parse (such an item shows no shortcut).
std::string MenuTextOf(std::string_view text);

// --- Windows -----------------------------------------------------------------

// The virtual-key code of a canonical key name, or none when the key has no
// code on Windows.
std::optional<uint16_t> VirtualKey(std::string_view key);

// The system hot-key flags for `modifiers`: Alt 1, Ctrl 2, Shift 4, Super 8,
// always with the no-repeat flag 0x4000.
inline constexpr uint32_t kHotkeyNoRepeat = 0x4000;
uint32_t HotkeyFlags(uint8_t modifiers);

// A system-wide hot key ready for RegisterHotKey.
struct Hotkey {
  uint32_t flags = 0;
  uint16_t vk = 0;
};

// Parses `text` for "windows" and maps it: a parse error is returned
// unchanged, a key without a virtual-key code gives
// "wisp: unsupported key in %q" with the text.
Result<Hotkey> HotkeyOf(std::string_view text);

// --- GTK ---------------------------------------------------------------------

// GDK modifier mask bits, as plain values so that portable code can build a
// GTK accelerator without GDK's headers (they match GdkModifierType).
inline constexpr uint32_t kGdkShiftMask = 1u << 0;
inline constexpr uint32_t kGdkControlMask = 1u << 2;
inline constexpr uint32_t kGdkAltMask = 1u << 3;     // GDK_MOD1_MASK
inline constexpr uint32_t kGdkSuperMask = 1u << 26;

// What GTK needs for one accelerator. `keyName` is a GDK key name for
// gdk_keyval_from_name ("Return", "Page_Up", "plus", "a"); it is empty for a
// character that has none of its own, and then `codePoint` (the character)
// goes through gdk_unicode_to_keyval instead.
struct GtkKey {
  std::string keyName;
  char32_t codePoint = 0;
  uint32_t mask = 0;

  bool operator==(const GtkKey&) const = default;
};

GtkKey GtkKeyOf(const Accelerator& acc);

}  // namespace wisp::accelerator
