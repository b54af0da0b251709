#pragma once
// An off-screen 32-bit canvas for one menu item: painted pixel by pixel or
// with GDI through its device context, then copied to the menu in one go (no
// flicker, and the item's pixels stay exactly as painted).
//
// UI thread.

#include "base/system_dlls.h"  // first: <windows.h>, without its clashing macros

#include <cstdint>

namespace wisp::windows {

class MenuCanvas {
 public:
  // A canvas of w × h pixels compatible with `dc`; Ok() is false when the
  // system could not make it.
  MenuCanvas(HDC dc, int w, int h);
  ~MenuCanvas();
  MenuCanvas(const MenuCanvas&) = delete;
  MenuCanvas& operator=(const MenuCanvas&) = delete;

  bool Ok() const { return bits_ != nullptr; }
  HDC Dc() const { return dc_; }
  int Width() const { return w_; }
  int Height() const { return h_; }

  // COLORREF colours, opaque.
  void Fill(uint32_t colorref);
  void Set(int x, int y, uint32_t colorref);
  // DIB pixels (0xAARRGGBB) as they are.
  uint32_t Raw(int x, int y) const { return bits_[static_cast<size_t>(y) * w_ + x]; }
  void SetRaw(int x, int y, uint32_t pixel) { bits_[static_cast<size_t>(y) * w_ + x] = pixel; }

  // Copies the canvas to `target` at (x, y). A right-to-left (mirrored)
  // target gets the pixels unmirrored: the canvas is painted in its final
  // direction already.
  void CopyTo(HDC target, int x, int y);

 private:
  int w_ = 0, h_ = 0;
  HDC dc_ = nullptr;
  HBITMAP bitmap_ = nullptr;
  HGDIOBJ old_ = nullptr;
  uint32_t* bits_ = nullptr;
};

// COLORREF (0x00BBGGRR) → an opaque DIB pixel (0xAARRGGBB).
inline uint32_t OpaquePixel(uint32_t colorref) {
  return 0xFF000000u | ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

}  // namespace wisp::windows
