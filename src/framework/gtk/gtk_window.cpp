/*
 * Reads and changes a GTK window through a handle that can find its window already destroyed, in
 * which case the calls return an error. Sizes come in as logical pixels, the unit GTK works in,
 * and inner_size alone converts to physical ones. The minimum and maximum are stored so that a
 * change to one can be sent together with the other. The last requested size is stored too, so
 * center can follow set_size directly.
 */
#include <cmath>
#include <tuple>

#include "framework/gtk/gtk_internal.h"

namespace warderlyn::framework::gtk {

GtkWindowHandle::GtkWindowHandle(std::string label, GtkWindow* window)
    : label_(std::move(label)), window_(window) {}

Result<void> GtkWindowHandle::require_window() const {
  if (!window_) return fail("the window has been destroyed");
  return success();
}

Result<PhysicalSize> GtkWindowHandle::inner_size() const {
  if (auto ok = require_window(); !ok) return std::move(ok).take_error();
  int width = 0, height = 0;
  gtk_window_get_size(window_, &width, &height);
  int scale = gtk_widget_get_scale_factor(GTK_WIDGET(window_));
  // GTK reports logical pixels: an 800 by 600 window at scale factor 2 gives 1600 by 1200.
  return PhysicalSize{static_cast<std::uint32_t>(width * scale),
                      static_cast<std::uint32_t>(height * scale)};
}

Result<double> GtkWindowHandle::scale_factor() const {
  if (auto ok = require_window(); !ok) return std::move(ok).take_error();
  // GTK's factor here is a whole number, so a fractional desktop scale such as 1.5 is never
  // returned.
  return static_cast<double>(gtk_widget_get_scale_factor(GTK_WIDGET(window_)));
}

Result<bool> GtkWindowHandle::is_resizable() const {
  if (auto ok = require_window(); !ok) return std::move(ok).take_error();
  return static_cast<bool>(gtk_window_get_resizable(window_));
}

Result<bool> GtkWindowHandle::is_maximized() const {
  if (auto ok = require_window(); !ok) return std::move(ok).take_error();
  return static_cast<bool>(gtk_window_is_maximized(window_));
}

Result<void> GtkWindowHandle::set_resizable(bool resizable) {
  if (auto ok = require_window(); !ok) return ok;
  gtk_window_set_resizable(window_, resizable);
  return success();
}

// Sends both stored limits at once, because GTK replaces the earlier hints on each call: sending
// just a new maximum would drop the minimum. The window is not checked here, so callers run
// require_window first.
Result<void> GtkWindowHandle::apply_geometry_hints() {
  GdkGeometry hints{};
  int mask = 0;
  if (min_size_) {
    hints.min_width = static_cast<int>(std::lround(min_size_->width));
    hints.min_height = static_cast<int>(std::lround(min_size_->height));
    mask |= GDK_HINT_MIN_SIZE;
  }
  if (max_size_) {
    hints.max_width = static_cast<int>(std::lround(max_size_->width));
    hints.max_height = static_cast<int>(std::lround(max_size_->height));
    mask |= GDK_HINT_MAX_SIZE;
  }
  // With neither limit set, the mask is 0 and no hints are passed, which lifts the earlier limits.
  gtk_window_set_geometry_hints(window_, nullptr, mask ? &hints : nullptr,
                                static_cast<GdkWindowHints>(mask));
  return success();
}

Result<void> GtkWindowHandle::set_min_size(std::optional<LogicalSize> size) {
  if (auto ok = require_window(); !ok) return ok;
  // An empty size removes the minimum and leaves the maximum in force.
  min_size_ = size;
  return apply_geometry_hints();
}

Result<void> GtkWindowHandle::set_max_size(std::optional<LogicalSize> size) {
  if (auto ok = require_window(); !ok) return ok;
  max_size_ = size;
  return apply_geometry_hints();
}

Result<void> GtkWindowHandle::set_size(LogicalSize size) {
  if (auto ok = require_window(); !ok) return ok;
  // Written as a negated test so that NaN, which fails every comparison, is refused before it
  // reaches lround.
  if (!(size.width >= 1 && size.height >= 1)) return fail("invalid window size");
  const int width = static_cast<int>(std::lround(size.width));
  const int height = static_cast<int>(std::lround(size.height));
  gtk_window_resize(window_, width, height);
  // gtk_window_get_size may still report the old size until the resize has been carried out, so
  // center uses this one.
  requested_size_.emplace(width, height);
  return success();
}

// The monitor the window is on; before it is shown, the one it opens on.
Result<GdkRectangle> GtkWindowHandle::work_area() const {
  if (auto ok = require_window(); !ok) return std::move(ok).take_error();
  GdkDisplay* display = gtk_widget_get_display(GTK_WIDGET(window_));
  GdkWindow* surface = gtk_widget_get_window(GTK_WIDGET(window_));
  GdkMonitor* monitor = surface ? gdk_display_get_monitor_at_window(display, surface)
                                : gdk_display_get_primary_monitor(display);
  // A display need not have a primary monitor; the first one listed then stands in.
  if (!monitor) monitor = gdk_display_get_monitor(display, 0);
  if (!monitor) return fail("no monitor for the window");
  GdkRectangle area{};
  gdk_monitor_get_workarea(monitor, &area);
  return area;
}

Result<LogicalSize> GtkWindowHandle::screen_size() const {
  auto area = work_area();
  if (!area) return std::move(area).take_error();
  // This is the work area, without panels and docks, and already in logical pixels.
  return LogicalSize{static_cast<double>(area->width), static_cast<double>(area->height)};
}

Result<void> GtkWindowHandle::center() {
  auto found = work_area();
  if (!found) return std::move(found).take_error();
  const GdkRectangle area = *found;
  // Centred on the size the window is about to take, not the one it is leaving.
  int width = 0, height = 0;
  if (requested_size_) {
    std::tie(width, height) = *requested_size_;
  } else {
    gtk_window_get_size(window_, &width, &height);
  }
  // The offset counts from the area's own origin, which need not be 0: an area 1920 wide starting
  // at x 1920 puts a window 800 wide at 1920 + 560 = 2480.
  gtk_window_move(window_, area.x + (area.width - width) / 2, area.y + (area.height - height) / 2);
  return success();
}

Result<void> GtkWindowHandle::maximize() {
  if (auto ok = require_window(); !ok) return ok;
  gtk_window_maximize(window_);
  return success();
}

Result<void> GtkWindowHandle::show() {
  if (auto ok = require_window(); !ok) return ok;
  gtk_widget_show(GTK_WIDGET(window_));
  // Showing alone does not bring back a minimized window.
  gtk_window_deiconify(window_);
  return success();
}

Result<void> GtkWindowHandle::set_focus() {
  if (auto ok = require_window(); !ok) return ok;
  // Success means the request was made; the window manager may still withhold the focus.
  gtk_window_present_with_time(window_, GDK_CURRENT_TIME);
  return success();
}

}  // namespace warderlyn::framework::gtk
