/*
 * Reads the window's logical size and raises the window, using nothing but the handle passed in.
 */
#include "window/main_window.h"

namespace warderlyn::window {

std::optional<framework::LogicalSize> logical_inner_size(const framework::Window& window) {
  auto scale = window.scale_factor();
  auto size = window.inner_size();
  // Written as a negation so that a NaN scale is refused too.
  if (!scale || !size || !(*scale > 0)) return std::nullopt;
  return framework::LogicalSize{size->width / *scale, size->height / *scale};
}

void show_and_focus(framework::Window& window) {
  (void)window.show();
  (void)window.set_focus();
}

}  // namespace warderlyn::window
