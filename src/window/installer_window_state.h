#pragma once
// Whether the installer has pinned the main window at its setup size. The installer sets the
// flag; once it has, the shell stops saving the window's size and its compact-view toggle re-pins
// the window instead.

#include <mutex>

#include "framework/app.h"

namespace warderlyn {

// Managed state, one instance for the whole process.
struct InstallerWindowState {
  std::mutex mutex;
  bool setup_window_locked = false;
};

}  // namespace warderlyn

namespace warderlyn::window {

// False when the installer's window state is not registered; never fails.
bool installer_window_locked(framework::AppHandle& app);

}  // namespace warderlyn::window
