/*
 * Decides how each caption button looks and turns the painted bar into its final pixels. GlyphOf,
 * GlyphFontOfFace and CloseRed pick the glyph and the close colour that fits the font.
 * ButtonStateOf and ColorsOf turn the hot and pressed indexes, the theme and whether the window is
 * active into a straight-alpha background and glyph colour for each button. ComposeCaption works
 * those colours out once for each shown button, then rewrites each pixel from its red-channel
 * coverage to premultiplied BGRA through ComposePixel, picking the button by x divided by the
 * button width.
 */
#include "windows/caption_paint.h"

#include <cassert>

namespace wisp::windows {
namespace {

using platform::Color;

constexpr Color kWhite{255, 255, 255, 255};
// Black at alpha 1: nothing to see, but a layered window takes the mouse only
// where its alpha is not zero.
constexpr Color kInvisible{0, 0, 0, 1};

constexpr uint8_t kDisabledGlyphAlpha = 92;
constexpr uint8_t kInactiveGlyphAlpha = 114;
constexpr uint8_t kPressedAlpha = 51;
constexpr uint8_t kHotAlpha = 26;
constexpr uint8_t kClosePressedAlpha = 204;

Color Grey(uint8_t level, uint8_t alpha) { return {level, level, level, alpha}; }

}  // namespace

GlyphFont GlyphFontOfFace(std::u16string_view faceName) {
  // Any face other than the Fluent one, including a fallback GDI picked, counts as MDL2.
  return faceName == kFluentIconsFace ? GlyphFont::FluentIcons : GlyphFont::Mdl2Assets;
}

Color CloseRed(GlyphFont font) {
  return font == GlyphFont::FluentIcons ? Color{196, 43, 28, 255} : Color{232, 17, 35, 255};
}

char16_t GlyphOf(CaptionButton b, bool maximized) {
  switch (b) {
    case CaptionButton::Minimize:
      return u'\uE921';
    case CaptionButton::Maximize:
      return maximized ? u'\uE923' : u'\uE922';
    case CaptionButton::Close:
      return u'\uE8BB';
  }
  // Returned only for a value outside the three enumerators.
  return 0;
}

bool IsDarkButtons(std::string_view buttonsTheme, bool systemDark) {
  if (buttonsTheme == "dark") return true;
  if (buttonsTheme == "light") return false;
  return systemDark;
}

ButtonState ButtonStateOf(int index, int hot, int pressed) {
  // Only the hot button can leave Normal. Traced: index 1, hot 1, pressed 0 gives Normal, because
  // another button is pressed and this one was only dragged over.
  if (index < 0 || index != hot) return ButtonState::Normal;
  if (pressed == index) return ButtonState::Pressed;
  return pressed < 0 ? ButtonState::Hot : ButtonState::Normal;
}

ButtonColors ColorsOf(const ButtonLook& look) {
  // Dark themes draw white glyphs at full alpha, and light themes draw black glyphs at 228.
  uint8_t grey = look.Dark ? 255 : 0;
  uint8_t fg_alpha = look.Dark ? 255 : 228;
  // Being disabled overrides any state, so a hot disabled button still looks disabled.
  if (!look.Enabled) return {kInvisible, Grey(grey, kDisabledGlyphAlpha)};
  bool close = look.Button == CaptionButton::Close;
  switch (look.State) {
    case ButtonState::Pressed:
      if (close) {
        Color red = CloseRed(look.Font);
        // The pressed close red is the hot red made partly transparent.
        red.A = kClosePressedAlpha;
        return {red, kWhite};
      }
      return {Grey(grey, kPressedAlpha), Grey(grey, fg_alpha)};
    case ButtonState::Hot:
      if (close) return {CloseRed(look.Font), kWhite};
      return {Grey(grey, kHotAlpha), Grey(grey, fg_alpha)};
    case ButtonState::Normal:
      break;
  }
  return {kInvisible, Grey(grey, look.Active ? fg_alpha : kInactiveGlyphAlpha)};
}

Bgra ComposePixel(uint8_t coverage, const Color& glyph, const Color& background) {
  // a is the glyph's alpha scaled by coverage, and b is the background's alpha over what the glyph
  // leaves. Example: coverage 255, glyph alpha 228, background alpha 1 give a = 228 and b = 27 × 1
  // / 255 = 0, so A = 228.
  unsigned a = unsigned{coverage} * glyph.A / 255;
  unsigned b = (255 - a) * background.A / 255;
  // Each colour is weighted by its alpha here, which makes the result premultiplied, as
  // UpdateLayeredWindow expects with AC_SRC_ALPHA.
  auto channel = [&](uint8_t g, uint8_t bg) { return static_cast<uint8_t>((a * g + b * bg) / 255); };
  return {channel(glyph.B, background.B), channel(glyph.G, background.G), channel(glyph.R, background.R),
          static_cast<uint8_t>(a + b)};
}

void ComposeCaption(std::span<uint8_t> pixels, int64_t width, int64_t height, const CaptionPaintState& state) {
  if (width <= 0 || height <= 0) return;
  assert(pixels.size() >= static_cast<size_t>(width * height * 4));
  std::vector<ButtonColors> colors;
  colors.reserve(state.Shown.size());
  // Colours are worked out once per button, not once per pixel.
  for (int i = 0; i < static_cast<int>(state.Shown.size()); ++i) {
    ButtonLook look;
    look.Button = state.Shown[i];
    look.Enabled = IsButtonEnabled(look.Button, state.MinimizeBox, state.MaximizeBox, state.Closable);
    look.State = ButtonStateOf(i, state.Hot, state.Pressed);
    look.Dark = state.Dark;
    look.Active = state.Active;
    look.Font = state.Font;
    colors.push_back(ColorsOf(look));
  }
  for (int64_t y = 0; y < height; ++y) {
    uint8_t* row = pixels.data() + y * width * 4;
    for (int64_t x = 0; x < width; ++x) {
      uint8_t* p = row + x * 4;
      // A button width of zero or less sends every pixel to the transparent branch. With a width
      // of 2, x = 5 falls in button 2.
      int64_t i = state.ButtonWidth > 0 ? x / state.ButtonWidth : -1;
      Bgra out;  // beyond the last button: fully transparent
      if (i >= 0 && i < static_cast<int64_t>(colors.size())) {
        // p[2] is the red byte, which holds the coverage left by the white GDI text.
        out = ComposePixel(p[2], colors[i].Glyph, colors[i].Background);
      }
      p[0] = out.B;
      p[1] = out.G;
      p[2] = out.R;
      p[3] = out.A;
    }
  }
}

}  // namespace wisp::windows
