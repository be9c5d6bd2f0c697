/*
 * Passes the text to the tray and returns the tray's own result.
 */
#include "shell/tray_tooltip.h"

namespace warderlyn::shell {

Result<void> set_tray_tooltip(framework::AppHandle& app, const std::string& tooltip) {
  return app.tray().set_tooltip(tooltip);
}

}  // namespace warderlyn::shell
