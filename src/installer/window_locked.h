#pragma once
// Whether the installer has pinned the main window at its setup size. Once it has, the shell
// stops saving the window's size and its compact-view toggle re-pins the window instead.

#include "framework/app.h"

namespace warderlyn::installer {

// False when the installer's window state is not registered; never fails.
bool installer_window_locked(framework::AppHandle& app);

}  // namespace warderlyn::installer
