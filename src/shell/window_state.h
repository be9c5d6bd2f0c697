#pragma once
// The main window's remembered size: restored by the setup hook, saved on resize and close.

#include "framework/app.h"

namespace warderlyn::shell {

// The setup hook: called once after the window "main" exists.
void setup_main_window(framework::AppHandle& app);

// The window-event handler: called for every event of every window.
void handle_window_event(framework::AppHandle& app, framework::Window& window,
                         const framework::WindowEvent& event);

}  // namespace warderlyn::shell
