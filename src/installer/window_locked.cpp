/*
 * Reads the flag under the mutex that its setter also holds, so calls from different threads
 * cannot race.
 */
#include "installer/window_locked.h"

#include <mutex>

#include "shell/app_state.h"

namespace warderlyn::installer {

bool installer_window_locked(framework::AppHandle& app) {
  auto* state = app.state<InstallerWindowState>();
  if (!state) return false;
  std::lock_guard lock(state->mutex);
  return state->setup_window_locked;
}

}  // namespace warderlyn::installer
