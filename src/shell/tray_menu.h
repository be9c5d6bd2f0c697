#pragma once
// The menu-bar menu and what its clicks do.

#include <string_view>
#include <vector>

#include "framework/app.h"

namespace warderlyn::shell {

std::vector<framework::MenuEntry> tray_menu(std::string_view user);

void handle_tray_event(framework::AppHandle& app, const framework::TrayEvent& event);

}  // namespace warderlyn::shell
