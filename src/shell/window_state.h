#pragma once
// The main window's remembered size: restored by the setup hook, saved on resize and close in
// "<home>/Library/Application Support/<identifier>/window-state.json". Every failure here is
// silent: the step is skipped and the program goes on.

#include <optional>
#include <string>

#include "framework/app.h"
#include "shell/persisted_window_state.h"

namespace warderlyn::shell {

// Saved for a maximized window when no normal size was saved before.
inline constexpr framework::LogicalSize kDefaultSavedSize{1280, 840};

// None when there is no home folder to keep it under.
std::optional<std::string> window_state_path(framework::AppHandle& app);

// The saved state, normalised; none when there is no path or the file is missing or invalid.
std::optional<PersistedWindowState> load_persisted_window_state(framework::AppHandle& app);

// Saves the current size of the main window, unless the installer has pinned it or it is not
// resizable. A maximized window keeps the last normal size saved.
void persist_window_state(framework::AppHandle& app, framework::Window& window);

// Applies the saved size, limited to the screen, then maximizes when it was maximized.
void restore_window_state(framework::AppHandle& app, framework::Window& window);

// The setup hook: called once after the window "main" exists.
void setup_main_window(framework::AppHandle& app);

// The window-event handler: called for every event of every window; resizes and close requests
// save the size, and the close goes ahead.
void handle_window_event(framework::AppHandle& app, framework::Window& window,
                         const framework::WindowEvent& event);

}  // namespace warderlyn::shell
