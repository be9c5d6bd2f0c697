/*
 * Switches the main window between the compact and the full size and keeps the menu item's title
 * in step. No mode is stored: the view is worked out from the window's current size each time, so
 * a window resized by hand is judged the same way.
 */
#include "shell/compact_view.h"

#include "window/installer_window_state.h"
#include "window/main_window.h"
#include "window/window_lock.h"

namespace warderlyn::shell {

using window::installer_window_locked;
using window::kMainWindowLabel;
using window::lock_window_to_fixed_size;
using window::logical_inner_size;
using window::show_and_focus;

namespace {

// Exclusive bounds: 760 x 900 is compact by its width alone, 761 x 621 is not.
constexpr double kCompactBelowWidth = 761;
constexpr double kCompactBelowHeight = 621;

}  // namespace

bool is_compact_view(const std::optional<framework::LogicalSize>& size) {
  return size && (size->width < kCompactBelowWidth || size->height < kCompactBelowHeight);
}

std::string_view compact_view_item_title(const framework::Window& window) {
  return is_compact_view(logical_inner_size(window)) ? kFullViewTitle : kMiniViewTitle;
}

void set_mini_tray_label(framework::AppHandle& app, std::string_view title) {
  (void)app.tray().set_item_title(kCompactViewItem, title);
}

void toggle_compact_view(framework::AppHandle& app) {
  framework::Window* window = app.get_window(kMainWindowLabel);
  if (!window) return;
  if (installer_window_locked(app)) {
    (void)lock_window_to_fixed_size(*window);
    set_mini_tray_label(app, kSetupWindowLockedTitle);
    show_and_focus(*window);
    return;
  }

  // Read before the resize, since the new size and the title both depend on the view being left:
  // from 460 x 560 the window goes to 1280 x 840 and the item then offers "Mini View".
  const bool compact = is_compact_view(logical_inner_size(*window));
  (void)window->set_size(compact ? kFullViewSize : kCompactViewSize);
  (void)window->center();
  set_mini_tray_label(app, compact ? kMiniViewTitle : kFullViewTitle);
  show_and_focus(*window);
}

}  // namespace warderlyn::shell
