/*
 * Unit tests for the caption look. They pin the glyphs, the close reds and the theme choice, the
 * hot and pressed rules of ButtonStateOf, and ColorsOf for each state, theme and font. They also
 * check ComposePixel's premultiplied arithmetic and ComposeCaption over a small three-button bar.
 * The expected numbers follow ComposePixel's truncating integer formulas, so a change in rounding
 * or in the order of operations shows up here.
 */
#include "windows/caption_paint.h"

#include <gtest/gtest.h>

#include "windows/logic_test_print.h"

namespace wisp::windows {
namespace {

using platform::Color;
using B = CaptionButton;
using S = ButtonState;

TEST(CaptionPaint, GlyphsFontsAndTheme) {
  EXPECT_EQ(GlyphOf(B::Minimize, false), u'\uE921');
  EXPECT_EQ(GlyphOf(B::Maximize, false), u'\uE922');
  EXPECT_EQ(GlyphOf(B::Maximize, true), u'\uE923');
  EXPECT_EQ(GlyphOf(B::Close, true), u'\uE8BB');
  EXPECT_EQ(GlyphFontOfFace(u"Segoe Fluent Icons"), GlyphFont::FluentIcons);
  EXPECT_EQ(GlyphFontOfFace(u"Segoe MDL2 Assets"), GlyphFont::Mdl2Assets);
  EXPECT_EQ(CloseRed(GlyphFont::FluentIcons), (Color{196, 43, 28, 255}));
  EXPECT_EQ(CloseRed(GlyphFont::Mdl2Assets), (Color{232, 17, 35, 255}));
  EXPECT_TRUE(IsDarkButtons("dark", false));
  EXPECT_FALSE(IsDarkButtons("light", true));
  // An empty theme falls back to the system setting, whichever way that goes.
  EXPECT_TRUE(IsDarkButtons("", true));
  EXPECT_FALSE(IsDarkButtons("", false));
}

// The rows cover the rule that a button looks hot only while nothing else is pressed.
TEST(CaptionPaint, HotAndPressed) {
  struct Case {
    int index, hot, pressed;
    ButtonState want;
  } cases[] = {
      {0, -1, -1, S::Normal},
      {0, 0, -1, S::Hot},
      {0, 0, 0, S::Pressed},
      {1, 0, 0, S::Normal},
      // Pressed elsewhere and dragged over: neither hot nor pressed.
      {1, 1, 0, S::Normal},
      {0, -1, 0, S::Normal},
  };
  for (const auto& c : cases) {
    // Each failure prints its inputs, since the rows have no names.
    EXPECT_EQ(ButtonStateOf(c.index, c.hot, c.pressed), c.want) << c.index << " " << c.hot << " " << c.pressed;
  }
}

// The disabled row is deliberately hot: ColorsOf must ignore the state of a disabled button.
TEST(CaptionPaint, ColoursPerStateAndTheme) {
  const Color invisible{0, 0, 0, 1};
  struct Case {
    const char* what;
    ButtonLook look;
    ButtonColors want;
  } cases[] = {
      {"light, normal, active", {.Button = B::Minimize}, {invisible, {0, 0, 0, 228}}},
      {"light, normal, inactive", {.Button = B::Minimize, .Active = false}, {invisible, {0, 0, 0, 114}}},
      {"dark, normal, active", {.Button = B::Maximize, .Dark = true}, {invisible, {255, 255, 255, 255}}},
      {"dark, normal, inactive",
       {.Button = B::Maximize, .Dark = true, .Active = false},
       {invisible, {255, 255, 255, 114}}},
      {"disabled",
       {.Button = B::Maximize, .Enabled = false, .State = S::Hot, .Dark = true},
       {invisible, {255, 255, 255, 92}}},
      {"light hot", {.Button = B::Minimize, .State = S::Hot}, {{0, 0, 0, 26}, {0, 0, 0, 228}}},
      {"dark pressed",
       {.Button = B::Minimize, .State = S::Pressed, .Dark = true},
       {{255, 255, 255, 51}, {255, 255, 255, 255}}},
      {"close hot, Windows 11 font", {.Button = B::Close, .State = S::Hot}, {{196, 43, 28, 255}, {255, 255, 255, 255}}},
      {"close pressed, Windows 10 font",
       {.Button = B::Close, .State = S::Pressed, .Font = GlyphFont::Mdl2Assets},
       {{232, 17, 35, 204}, {255, 255, 255, 255}}},
      {"close normal, inactive", {.Button = B::Close, .Active = false}, {invisible, {0, 0, 0, 114}}},
  };
  for (const auto& c : cases) {
    // Tags each failure with the row's description.
    SCOPED_TRACE(c.what);
    ButtonColors got = ColorsOf(c.look);
    EXPECT_EQ(got.Background, c.want.Background);
    EXPECT_EQ(got.Glyph, c.want.Glyph);
  }
}

// Expected bytes are in B, G, R, A order, so a red background with R 196, G 43, B 28 comes out as
// {28, 43, 196}.
TEST(CaptionPaint, ComposesPremultipliedPixels) {
  const Color invisible{0, 0, 0, 1};
  const Color red{196, 43, 28, 255};
  const Color white{255, 255, 255, 255};
  struct Case {
    uint8_t coverage;
    Color glyph, background;
    Bgra want;
  } cases[] = {
      {0, {0, 0, 0, 228}, invisible, {0, 0, 0, 1}},
      {255, {0, 0, 0, 228}, invisible, {0, 0, 0, 228}},
      // a = 128 × 228 / 255 = 114, b = 141 × 1 / 255 = 0.
      {128, {0, 0, 0, 228}, invisible, {0, 0, 0, 114}},
      {255, white, red, {255, 255, 255, 255}},
      {0, white, red, {28, 43, 196, 255}},
      // a = 128, b = 127: (128 × 255 + 127 × 196) / 255 = 225, and so on.
      {128, white, red, {141, 149, 225, 255}},
      // a = 200 × 255 / 255 = 200, b = 55 × 51 / 255 = 11: colour (200 × 255 + 0) / 255.
      {200, {255, 255, 255, 255}, {0, 0, 0, 51}, {200, 200, 200, 211}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ComposePixel(c.coverage, c.glyph, c.background), c.want) << int{c.coverage};
  }
}

TEST(CaptionPaint, ComposesTheWholeBar) {
  // Three buttons 2 pixels wide, one row: coverage 255 in the first pixel of
  // each button, 0 in the second. The close button is hot.
  CaptionPaintState state{.Shown = {B::Minimize, B::Maximize, B::Close},
                          .ButtonWidth = 2,
                          .Hot = 2,
                          .MinimizeBox = true,
                          .MaximizeBox = false,
                          .Closable = true};
  std::vector<uint8_t> pixels;
  for (int x = 0; x < 6; ++x) {
    uint8_t c = x % 2 == 0 ? 255 : 0;
    pixels.insert(pixels.end(), {c, c, c, 0});  // GDI's white glyph: every channel the coverage
  }
  // ComposeCaption reads only the red byte of each pixel as coverage.
  ComposeCaption(pixels, 6, 1, state);
  // Maximize is disabled because MaximizeBox is false. Each coverage-0 pixel on an invisible
  // background comes out as {0, 0, 0, 1}, and the close button's second pixel is the bare red
  // background in B, G, R order.
  std::vector<uint8_t> want = {
      0,   0,   0,   228, 0,  0,  0,   1,    // minimize: black glyph at 228, invisible background
      0,   0,   0,   92,  0,  0,  0,   1,    // maximize: disabled glyph
      255, 255, 255, 255, 28, 43, 196, 255,  // close, hot: white on red
  };
  EXPECT_EQ(pixels, want);
}

}  // namespace
}  // namespace wisp::windows
