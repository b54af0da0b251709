#pragma once
// The caption buttons of a window whose title bar is hidden: a layered child
// window at the top right of the client area, over the page, that draws
// minimize, maximize (restore) and close itself and answers the caption hit
// codes, so that Windows treats it as the real thing (the maximize button's
// HTMAXBUTTON is what brings up the snap layouts of Windows 11).
//
// A click sends the window WM_SYSCOMMAND, so closing goes through WM_CLOSE and
// the core's ShouldClose like any other close.
//
// UI thread only. Owned by its NativeWindow; forgotten (route removed) when the
// window is cleaned up, destroyed with it as its child.


#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/system_dlls.h"
#include "windows/backend_impl.h"
#include "windows/caption_paint.h"
#include "windows/title_bar_layout.h"

namespace wisp::windows {

class NativeWindow;

class CaptionBar final : public MessageTarget {
 public:
  // None (logged) when the child window cannot be made: the window then works
  // without buttons.
  static std::unique_ptr<CaptionBar> Create(NativeWindow& window);
  ~CaptionBar() override;

  // Recomputes the buttons shown, places the bar and repaints it. Skipped while
  // the window is minimized.
  void Layout();
  void Paint();
  void SetActive(bool active);
  int ShownCount() const { return static_cast<int>(shown_.size()); }
  HWND Hwnd() const { return buttons_; }

  std::optional<LRESULT> OnMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) override;

 private:
  explicit CaptionBar(NativeWindow& window) : w_(window) {}
  CaptionHitInput HitInput();
  int IndexAt(LPARAM screen_point);
  bool Enabled(int index);
  void Click(int index);
  HFONT FontFor(int dpi, GlyphFont* font);

  NativeWindow& w_;
  HWND buttons_ = nullptr;
  std::vector<CaptionButton> shown_;
  int hot_ = -1;
  int pressed_ = -1;
  bool tracking_ = false;
  bool active_ = true;
  struct Font {
    HFONT handle = nullptr;
    GlyphFont kind = GlyphFont::FluentIcons;
  };
  std::map<int, Font> fonts_;  // by DPI
};

}  // namespace wisp::windows
