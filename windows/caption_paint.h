#pragma once
// The look of the caption buttons a hidden title bar draws itself: which glyph,
// which colours for each state and theme, and the per-pixel composition of a
// glyph bitmap into the premultiplied BGRA image handed to
// UpdateLayeredWindow (or the bar's compositor).
//
// The glyphs are drawn white with GDI on a 32-bit top-down DIB; its red channel
// is the glyph's coverage. ComposeCaption turns that bitmap into the final
// pixels in place.
//
// Any thread (plain values).

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/geometry.h"
#include "windows/title_bar_layout.h"

namespace wisp::windows {

// The icon font in use, recognised by its face name: Windows 11's "Segoe Fluent
// Icons", else Windows 10's "Segoe MDL2 Assets". Their close reds differ.
enum class GlyphFont { FluentIcons, Mdl2Assets };
constexpr std::u16string_view kFluentIconsFace = u"Segoe Fluent Icons";
constexpr std::u16string_view kMdl2AssetsFace = u"Segoe MDL2 Assets";
constexpr int kGlyphHeightDip = 10;

GlyphFont GlyphFontOfFace(std::u16string_view faceName);
platform::Color CloseRed(GlyphFont font);

// The glyph of a button; the maximize button shows restore while the window is
// maximized (or a maximize is pending).
char16_t GlyphOf(CaptionButton b, bool maximized);

// The buttons' theme: the window's "dark" or "light" when set, else the
// system's.
bool IsDarkButtons(std::string_view buttonsTheme, bool systemDark);

enum class ButtonState { Normal, Hot, Pressed };
// Hot when the button is `hot` and nothing, or it, is pressed; pressed when it
// is both `hot` and `pressed`.
ButtonState ButtonStateOf(int index, int hot, int pressed);

struct ButtonColors {
  platform::Color Background;  // straight alpha
  platform::Color Glyph;       // straight alpha
  bool operator==(const ButtonColors&) const = default;
};
struct ButtonLook {
  CaptionButton Button = CaptionButton::Minimize;
  bool Enabled = true;
  ButtonState State = ButtonState::Normal;
  bool Dark = false;
  bool Active = true;
  GlyphFont Font = GlyphFont::FluentIcons;
};
// Normal and disabled backgrounds are black at alpha 1: invisible, but the bar
// still takes the mouse there.
ButtonColors ColorsOf(const ButtonLook& look);

// One pixel: glyph (alpha scaled by coverage) over background, premultiplied,
// as B, G, R, A bytes.
struct Bgra {
  uint8_t B = 0, G = 0, R = 0, A = 0;
  bool operator==(const Bgra&) const = default;
};
Bgra ComposePixel(uint8_t coverage, const platform::Color& glyph, const platform::Color& background);

struct CaptionPaintState {
  std::vector<CaptionButton> Shown{};
  int64_t ButtonWidth = 0;  // pixels
  int Hot = -1;             // index into Shown, -1 none
  int Pressed = -1;
  bool MinimizeBox = false;
  bool MaximizeBox = false;
  bool Closable = false;
  bool Dark = false;
  bool Active = true;
  GlyphFont Font = GlyphFont::FluentIcons;
};
// pixels: width × height BGRA pixels, top-down, rows of width × 4 bytes, with
// the glyphs' coverage in the red channel; rewritten in place to the
// composed, premultiplied image.
void ComposeCaption(std::span<uint8_t> pixels, int64_t width, int64_t height, const CaptionPaintState& state);

}  // namespace wisp::windows
