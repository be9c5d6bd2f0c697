#include "installer/setup_window_commands.h"

#include <mutex>

#include "common/result.h"
#include "framework/app.h"
#include "window/installer_window_state.h"
#include "window/window_lock.h"

namespace warderlyn::installer {

namespace {

// Once pinned, the window stays at the setup size until the process ends.
Result<void> installer_enter_setup_window(framework::AppHandle& app) {
  framework::Window* window = app.get_window("main");
  if (!window) return fail("missing main window");
  if (auto locked = window::lock_window_to_fixed_size(*window); !locked) return locked;
  if (auto* state = app.state<InstallerWindowState>()) {
    std::lock_guard lock(state->mutex);
    state->setup_window_locked = true;
  }
  return success();
}

// Ends the process at once; nothing is saved and the call never settles.
Result<void> installer_quit_app(framework::AppHandle& app) {
  app.exit(0);
  return success();  // not reached: exit ends the process
}

}  // namespace

std::span<const command::CommandEntry> setup_window_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_enter_setup_window),
      WARDERLYN_COMMAND(installer_quit_app),
  };
  return commands;
}

}  // namespace warderlyn::installer
