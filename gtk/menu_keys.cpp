// Shortcut texts as GTK key bindings: the accelerator parser's result (modifier
// bits and a canonical key name) turned into a GDK key value and modifier mask.

#include <gdk/gdkkeysyms.h>

#include <map>

#include "accelerator/accelerator.h"
#include "base/utf.h"
#include "gtk/menu.h"

namespace wisp::gtk {

namespace {

guint KeyValueOf(const std::string& key) {
  static const std::map<std::string, guint> kNamed = {
      {"Space", GDK_KEY_space},
      {"Tab", GDK_KEY_Tab},
      {"CapsLock", GDK_KEY_Caps_Lock},
      {"NumLock", GDK_KEY_Num_Lock},
      {"ScrollLock", GDK_KEY_Scroll_Lock},
      {"Backspace", GDK_KEY_BackSpace},
      {"Delete", GDK_KEY_Delete},
      {"Insert", GDK_KEY_Insert},
      {"Enter", GDK_KEY_Return},
      {"Up", GDK_KEY_Up},
      {"Down", GDK_KEY_Down},
      {"Left", GDK_KEY_Left},
      {"Right", GDK_KEY_Right},
      {"Home", GDK_KEY_Home},
      {"End", GDK_KEY_End},
      {"PageUp", GDK_KEY_Page_Up},
      {"PageDown", GDK_KEY_Page_Down},
      {"Escape", GDK_KEY_Escape},
      {"VolumeUp", GDK_KEY_AudioRaiseVolume},
      {"VolumeDown", GDK_KEY_AudioLowerVolume},
      {"VolumeMute", GDK_KEY_AudioMute},
      {"MediaNextTrack", GDK_KEY_AudioNext},
      {"MediaPreviousTrack", GDK_KEY_AudioPrev},
      {"MediaStop", GDK_KEY_AudioStop},
      {"MediaPlayPause", GDK_KEY_AudioPlay},
      {"PrintScreen", GDK_KEY_Print},
      {"NumDec", GDK_KEY_KP_Decimal},
      {"NumAdd", GDK_KEY_KP_Add},
      {"NumSub", GDK_KEY_KP_Subtract},
      {"NumMult", GDK_KEY_KP_Multiply},
      {"NumDiv", GDK_KEY_KP_Divide},
  };
  if (auto it = kNamed.find(key); it != kNamed.end()) return it->second;
  // The parser names function keys F1-F24 and keypad digits Num0-Num9 exactly so.
  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') {
    int n = std::stoi(key.substr(1));
    return GDK_KEY_F1 + static_cast<guint>(n - 1);
  }
  if (key.size() == 4 && key.compare(0, 3, "Num") == 0 && key[3] >= '0' && key[3] <= '9') {
    return GDK_KEY_KP_0 + static_cast<guint>(key[3] - '0');
  }
  // Otherwise one character, already lower case.
  size_t pos = 0;
  bool valid = false;
  char32_t c = DecodeUTF8(key, &pos, &valid);
  if (!valid || pos != key.size()) return 0;
  // Characters without a legacy key value get X's Unicode key values.
  return gdk_unicode_to_keyval(c);
}

}  // namespace

std::optional<KeyBinding> KeyOfAccelerator(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // "CmdOrCtrl" is Ctrl here, as everywhere but Apple's systems.
  auto parsed = accelerator::Parse(text, "linux");
  if (!parsed.ok()) return std::nullopt;
  const accelerator::Accelerator& a = parsed.Value();
  KeyBinding binding;
  binding.key = KeyValueOf(a.Key);
  if (binding.key == 0) return std::nullopt;
  int mods = 0;
  if (a.Modifiers & accelerator::kSuper) mods |= GDK_SUPER_MASK;
  if (a.Modifiers & accelerator::kCtrl) mods |= GDK_CONTROL_MASK;
  if (a.Modifiers & accelerator::kAlt) mods |= GDK_MOD1_MASK;
  if (a.Modifiers & accelerator::kShift) mods |= GDK_SHIFT_MASK;
  binding.mods = static_cast<GdkModifierType>(mods);
  return binding;
}

}  // namespace wisp::gtk
