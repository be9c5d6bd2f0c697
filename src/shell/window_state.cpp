#include "shell/window_state.h"

namespace warderlyn::shell {

void setup_main_window(framework::AppHandle&) {}

void handle_window_event(framework::AppHandle&, framework::Window&, const framework::WindowEvent&) {}

}  // namespace warderlyn::shell
