// Sizing a window to its page's content, the page zoom that fitting depends
// on, and placing flyouts beside their anchors. UI thread.

#include <algorithm>

#include "core/bridge/page_scripts.h"
#include "core/window/window_internal.h"
#include "platform/work_area.h"

namespace wisp {

// ---- Fit to content ----

void Window::FitNow(const FitMeasure& measure) {
  if (!fit_ || !native_) return;
  FitState& fit = *fit_;

  // A normal window may not outgrow its display's work area; a flyout is
  // placed (and cut to the work area) by its placement instead.
  platform::Size available;
  platform::Rect content;
  if (!flyout_) {
    platform::Rect bounds = native_->Bounds();
    content = native_->ContentBounds();
    platform::Rect work = platform::WorkAreaFor(bounds, App().Backend().Screen().Displays());
    available = AvailableContentSize(work, bounds, content);
  }
  std::optional<platform::Size> size = FitContentSize(measure, fit.min, fit.max, fit.zoom, available);
  if (!size) return;  // an unusable measurement keeps the last good one
  fit.content = measure;
  fit.told = true;
  if (*size == fit.size) return;

  if (flyout_) {
    fit.size = *size;
    SetFlyoutSizeNow(*size);
    return;
  }
  // The user's maximised or full-screen frame wins; the next fit after it
  // ends sizes the window again.
  if (native_->IsMaximized() || native_->IsFullScreen()) return;

  // Along an axis the page did not change, the window keeps its current
  // extent, so a user's resize there survives.
  platform::Size target = *size;
  if (size->Width == fit.size.Width) target.Width = content.Width;
  if (size->Height == fit.size.Height) target.Height = content.Height;
  fit.size = *size;
  if (target.Width != content.Width || target.Height != content.Height)
    native_->SetContentBounds({content.X, content.Y, target.Width, target.Height});
}

FitLimits Window::PageFitLimitsNow() const {
  return PageFitLimits(double(fit_->min.Width), double(fit_->min.Height), double(fit_->max.Width),
                       double(fit_->max.Height), fit_->zoom);
}

void Window::RefitNow() {
  if (fit_ && fit_->told) FitNow(fit_->content);
}

void Window::ZoomChangedNow(std::optional<double> zoom) {
  if (handler_) handler_->TitleBarChanged();  // the band's page size depends on the zoom
  if (!fit_ || !native_) return;
  double z = zoom ? *zoom : native_->Zoom();
  fit_->zoom = z > 0 ? z : 1;
  // New documents get the limits in their configuration; the current one is told.
  native_->SetUserScripts(PageUserScripts());
  if (bridge_) bridge_->SendEvent("wisp:fit-content", FitLimitsJSON(PageFitLimitsNow()));
  RefitNow();
}

// ---- Flyouts ----

void Window::SetFlyoutSizeNow(platform::Size size) {
  if (!flyout_) return;
  flyout_size_ = {std::max<int64_t>(size.Width, 1), std::max<int64_t>(size.Height, 1)};
  PlaceFlyoutNow();
}

void Window::PlaceFlyoutNow() {
  if (flyout_ && native_) native_->PlaceFlyout(*flyout_, flyout_size_);
}

void Window::PlaceChildFlyoutsNow() {
  for (auto& w : WindowRegistry::Get().List())
    if (w->parent_.get() == this && w->flyout_) w->PlaceFlyoutNow();
}

void Window::SetAnchor(Rectangle anchor) {
  Run([anchor](Window& w, platform::Window&) {
    if (!w.flyout_) return;
    w.flyout_->Anchor = {anchor.X, anchor.Y, anchor.Width, anchor.Height};
    w.PlaceFlyoutNow();
  });
}

}  // namespace wisp
