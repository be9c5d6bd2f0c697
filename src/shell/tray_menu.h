#pragma once
// The menu-bar menu and what its clicks do. Most items only pass the user's choice to the page
// as the event "tray-action"; some bring the window forward first.

#include <string_view>
#include <vector>

#include "framework/app.h"

namespace warderlyn::shell {

inline constexpr std::string_view kTrayActionEvent = "tray-action";

// The menu top to bottom; the account item names `user`.
std::vector<framework::MenuEntry> tray_menu(std::string_view user);

// Never reports anything: every failure inside is ignored. Quit ends the process at once with
// status 0, without a close request (so the window size is not saved by quitting).
void handle_tray_event(framework::AppHandle& app, const framework::TrayEvent& event);

}  // namespace warderlyn::shell
