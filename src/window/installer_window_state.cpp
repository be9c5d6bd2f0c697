/*
 * Copies the flag out while holding its mutex; the installer may change it right after.
 */
#include "window/installer_window_state.h"

namespace warderlyn::window {

bool installer_window_locked(framework::AppHandle& app) {
  auto* state = app.state<InstallerWindowState>();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  return state->setup_window_locked;
}

}  // namespace warderlyn::window
