#pragma once
// What more than one area asks of the one window, "main".

#include <optional>
#include <string_view>

#include "framework/app.h"

namespace warderlyn::window {

inline constexpr std::string_view kMainWindowLabel = "main";

// The inner size in logical units (device pixels divided by the scale factor); none when the
// size or the scale factor cannot be read.
std::optional<framework::LogicalSize> logical_inner_size(const framework::Window& window);

// Shows the window, then gives it the keyboard focus; failures are ignored.
void show_and_focus(framework::Window& window);

}  // namespace warderlyn::window
