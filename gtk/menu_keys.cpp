// Shortcut texts as GTK key bindings, through the accelerator parser and its
// GDK key names.

#include "accelerator/accelerator.h"
#include "gtk/menu.h"

namespace wisp::gtk {

std::optional<KeyBinding> KeyOfAccelerator(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // "CmdOrCtrl" is Ctrl here, as everywhere but Apple's systems.
  auto parsed = accelerator::Parse(text, "linux");
  if (!parsed.ok()) return std::nullopt;
  accelerator::GtkKey key = accelerator::GtkKeyOf(parsed.Value());
  KeyBinding binding;
  binding.key = key.keyName.empty() ? gdk_unicode_to_keyval(key.codePoint) : gdk_keyval_from_name(key.keyName.c_str());
  if (binding.key == 0 || binding.key == GDK_KEY_VoidSymbol) return std::nullopt;
  binding.mods = static_cast<GdkModifierType>(key.mask);
  return binding;
}

}  // namespace wisp::gtk
