// The native halves of a parse result: Windows virtual-key codes and hot-key
// flags, and GDK key names and modifier masks. Pure data, built everywhere.

#include <string_view>

#include "accelerator/accelerator.h"
#include "base/quote.h"
#include "base/utf.h"

namespace wisp::accelerator {

namespace {

// One row of kVirtualKeys: a canonical key name and its Windows virtual-key code.
struct KeyCode {
  std::string_view key;
  uint16_t vk;
};

// Searched linearly by VirtualKey after the letter and digit shortcut; "=" and "+" share 0xBB, so
// both give the same hot key.
constexpr KeyCode kVirtualKeys[] = {
    {"Enter", 0x0D},          {"Tab", 0x09},
    {"Space", 0x20},          {"Backspace", 0x08},
    {"Delete", 0x2E},         {"Insert", 0x2D},
    {"Escape", 0x1B},         {"Up", 0x26},
    {"Down", 0x28},           {"Left", 0x25},
    {"Right", 0x27},          {"Home", 0x24},
    {"End", 0x23},            {"PageUp", 0x21},
    {"PageDown", 0x22},       {"VolumeUp", 0xAF},
    {"VolumeDown", 0xAE},     {"VolumeMute", 0xAD},
    {"MediaNextTrack", 0xB0}, {"MediaPreviousTrack", 0xB1},
    {"MediaStop", 0xB2},      {"MediaPlayPause", 0xB3},
    {"PrintScreen", 0x2C},    {"NumDec", 0x6E},
    {"NumAdd", 0x6B},         {"NumSub", 0x6D},
    {"NumMult", 0x6A},        {"NumDiv", 0x6F},
    {"CapsLock", 0x14},       {"NumLock", 0x90},
    {"ScrollLock", 0x91},     {",", 0xBC},
    {"-", 0xBD},              {".", 0xBE},
    {"=", 0xBB},              {"+", 0xBB},
    {";", 0xBA},              {"/", 0xBF},
    {"`", 0xC0},              {"[", 0xDB},
    {"\\", 0xDC},             {"]", 0xDD},
    {"'", 0xDE},
};

// "F1".."F24" → 1..24, else 0.
int FunctionKey(std::string_view key) {
  // The same rule as the parser's function keys, but on the canonical spelling with a capital F:
  // "F0", "F01", "F25" and "f5" all give 0.
  if (key.size() < 2 || key.size() > 3 || key[0] != 'F' || key[1] < '1' || key[1] > '9') return 0;
  int n = key[1] - '0';
  if (key.size() == 3) {
    if (key[2] < '0' || key[2] > '9') return 0;
    n = n * 10 + (key[2] - '0');
  }
  return n <= 24 ? n : 0;
}

// "Num0".."Num9" → 0..9, else -1.
int KeypadDigit(std::string_view key) {
  // Only one digit is accepted, so "Num10" and a bare "Num" give -1.
  if (key.size() == 4 && key.substr(0, 3) == "Num" && key[3] >= '0' && key[3] <= '9') return key[3] - '0';
  return -1;
}

struct GdkName {
  std::string_view key;
  std::string_view name;
};

// Canonical key → GDK key name (gdk/gdkkeysyms.h without the GDK_KEY_ prefix).
constexpr GdkName kGdkNames[] = {
    {"+", "plus"},
    {"Space", "space"},
    {"Tab", "Tab"},
    {"CapsLock", "Caps_Lock"},
    {"NumLock", "Num_Lock"},
    {"ScrollLock", "Scroll_Lock"},
    {"Backspace", "BackSpace"},
    {"Delete", "Delete"},
    {"Insert", "Insert"},
    {"Enter", "Return"},
    {"Up", "Up"},
    {"Down", "Down"},
    {"Left", "Left"},
    {"Right", "Right"},
    {"Home", "Home"},
    {"End", "End"},
    {"PageUp", "Page_Up"},
    {"PageDown", "Page_Down"},
    {"Escape", "Escape"},
    {"VolumeUp", "XF86AudioRaiseVolume"},
    {"VolumeDown", "XF86AudioLowerVolume"},
    {"VolumeMute", "XF86AudioMute"},
    {"MediaNextTrack", "XF86AudioNext"},
    {"MediaPreviousTrack", "XF86AudioPrev"},
    {"MediaStop", "XF86AudioStop"},
    {"MediaPlayPause", "XF86AudioPlay"},
    {"PrintScreen", "Print"},
    {"NumDec", "KP_Decimal"},
    {"NumAdd", "KP_Add"},
    {"NumSub", "KP_Subtract"},
    {"NumMult", "KP_Multiply"},
    {"NumDiv", "KP_Divide"},
    {" ", "space"},
    {"!", "exclam"},
    {"\"", "quotedbl"},
    {"#", "numbersign"},
    {"$", "dollar"},
    {"%", "percent"},
    {"&", "ampersand"},
    {"'", "apostrophe"},
    {"(", "parenleft"},
    {")", "parenright"},
    {"*", "asterisk"},
    {",", "comma"},
    {"-", "minus"},
    {".", "period"},
    {"/", "slash"},
    {":", "colon"},
    {";", "semicolon"},
    {"<", "less"},
    {"=", "equal"},
    {">", "greater"},
    {"?", "question"},
    {"@", "at"},
    {"[", "bracketleft"},
    {"\\", "backslash"},
    {"]", "bracketright"},
    {"^", "asciicircum"},
    {"_", "underscore"},
    {"`", "grave"},
    {"{", "braceleft"},
    {"|", "bar"},
    {"}", "braceright"},
    {"~", "asciitilde"},
};

}  // namespace

// Resolves one-character letters and digits arithmetically, then the table, then function keys and
// keypad digits. Keys are expected in canonical form: "A" and "enter" give no code.
std::optional<uint16_t> VirtualKey(std::string_view key) {
  if (key.size() == 1) {
    char c = key[0];
    // Virtual-key codes for letters equal the upper-case ASCII codes, so "s" gives 83.
    if (c >= 'a' && c <= 'z') return static_cast<uint16_t>(c - 'a' + 'A');
    if (c >= '0' && c <= '9') return static_cast<uint16_t>(c);
  }
  for (const auto& k : kVirtualKeys)
    if (k.key == key) return k.vk;
  // F1 is 112 (0x70), so F12 gives 123.
  if (int n = FunctionKey(key)) return static_cast<uint16_t>(111 + n);
  // Num0 is 96 (0x60), so Num7 gives 103.
  if (int d = KeypadDigit(key); d >= 0) return static_cast<uint16_t>(96 + d);
  return std::nullopt;
}

uint32_t HotkeyFlags(uint8_t modifiers) {
  // The no-repeat flag is set whatever the modifiers.
  uint32_t flags = kHotkeyNoRepeat;
  if (modifiers & kAlt) flags |= 1;
  if (modifiers & kCtrl) flags |= 2;
  if (modifiers & kShift) flags |= 4;
  if (modifiers & kSuper) flags |= 8;
  return flags;
}

// Parses for windows, so CmdOrCtrl becomes Ctrl.
Result<Hotkey> HotkeyOf(std::string_view text) {
  auto acc = Parse(text, "windows");
  // A parse error is returned as it is, keeping its "accelerator: " text.
  if (!acc.ok()) return std::move(acc).TakeError();
  auto vk = VirtualKey(acc->key);
  if (!vk) return Error("wisp: unsupported key in " + GoQuote(text), ErrKind::kInvalid);
  return Hotkey{HotkeyFlags(acc->modifiers), *vk};
}

// Sets the GDK mask from the modifier bits, then looks for a key name in order: the name table,
// function keys whose canonical name is already their GDK name, keypad digits as KP_0..KP_9, and
// last a single character.
GtkKey GtkKeyOf(const Accelerator& acc) {
  GtkKey out;
  if (acc.modifiers & kShift) out.mask |= kGdkShiftMask;
  if (acc.modifiers & kCtrl) out.mask |= kGdkControlMask;
  if (acc.modifiers & kAlt) out.mask |= kGdkAltMask;
  if (acc.modifiers & kSuper) out.mask |= kGdkSuperMask;
  const std::string& key = acc.key;
  for (const auto& n : kGdkNames) {
    if (n.key == key) {
      out.keyName = n.name;
      return out;
    }
  }
  if (FunctionKey(key) != 0) {
    out.keyName = key;
    return out;
  }
  if (int d = KeypadDigit(key); d >= 0) {
    out.keyName = "KP_";
    out.keyName += static_cast<char>('0' + d);
    return out;
  }
  size_t pos = 0;
  char32_t c = DecodeUTF8(key, &pos);
  // Reached only for keys found in none of the tables above; a multi-character key here leaves
  // keyName empty and codePoint 0.
  if (pos == key.size()) {
    // Letters and digits are their own GDK names; any other character goes
    // through its code point.
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) out.keyName = key;
    out.codePoint = c;
  }
  return out;
}

}  // namespace wisp::accelerator
