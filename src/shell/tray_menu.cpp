#include "shell/tray_menu.h"

#include <string>

namespace warderlyn::shell {

std::vector<framework::MenuEntry> tray_menu(std::string_view user) {
  return {{"dashboard", "Dashboard", ""},
          {"account", "Account: " + std::string(user), ""},
          framework::MenuEntry::separator(),
          {"quit", "Quit Warderlyn", "CmdOrCtrl+Q"}};
}

void handle_tray_event(framework::AppHandle& app, const framework::TrayEvent& event) {
  if (event.kind == framework::TrayEventKind::MenuItem && event.item_id == "quit") app.exit(0);
}

}  // namespace warderlyn::shell
