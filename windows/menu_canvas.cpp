/*
 * Builds the canvas as a 32-bit top-down DIB section selected into a memory DC compatible with the
 * target, so pixel writes go straight to memory. The destructor undoes each step that succeeded,
 * and CopyTo blits the finished pixels.
 */
#include "windows/menu_canvas.h"

#include <algorithm>

namespace wisp::windows {

MenuCanvas::MenuCanvas(HDC dc, int w, int h) : w_(w), h_(h) {
  if (w <= 0 || h <= 0) return;
  const auto& gdi = Gdi32();
  dc_ = gdi.CreateCompatibleDC(dc);
  if (!dc_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = w;
  // A negative height makes row 0 the top row, which matches the y * w indexing of Raw and SetRaw.
  info.bmiHeader.biHeight = -h;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_ = gdi.CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // Any failure leaves bits_ null, so Fill, Set and CopyTo do nothing.
  if (!bitmap_ || !bits) return;
  old_ = gdi.SelectObject(dc_, bitmap_);
  bits_ = static_cast<uint32_t*>(bits);
}

MenuCanvas::~MenuCanvas() {
  const auto& gdi = Gdi32();
  if (old_) gdi.SelectObject(dc_, old_);
  if (bitmap_) gdi.DeleteObject(bitmap_);
  if (dc_) gdi.DeleteDC(dc_);
}

void MenuCanvas::Fill(uint32_t colorref) {
  if (!bits_) return;
  Gdi32().GdiFlush();  // GDI may still be writing
  std::fill(bits_, bits_ + static_cast<size_t>(w_) * h_, OpaquePixel(colorref));
}

void MenuCanvas::Set(int x, int y, uint32_t colorref) {
  if (bits_ && x >= 0 && y >= 0 && x < w_ && y < h_) SetRaw(x, y, OpaquePixel(colorref));
}

void MenuCanvas::CopyTo(HDC target, int x, int y) {
  if (!bits_) return;
  const auto& gdi = Gdi32();
  gdi.GdiFlush();
  DWORD rop = SRCCOPY;
  if (gdi.GetLayout && (gdi.GetLayout(target) & LAYOUT_RTL)) rop |= NOMIRRORBITMAP;
  gdi.BitBlt(target, x, y, w_, h_, dc_, 0, 0, rop);
}

}  // namespace wisp::windows
