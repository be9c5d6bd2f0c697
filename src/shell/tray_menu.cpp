#include "shell/tray_menu.h"

#include <array>
#include <string>

#include "shell/compact_view.h"
#include "shell/main_window.h"

namespace warderlyn::shell {
namespace {

struct TrayAction {
  std::string_view item;
  std::string_view payload;
  bool brings_window_forward;
};

constexpr std::array<TrayAction, 12> kTrayActions{{
    {"dashboard", "open-dashboard", true},
    {"account", "open-account", true},
    {"settings", "open-settings", true},
    {"troubleshoot", "troubleshoot", true},
    {"feedback", "feedback", true},
    {"about", "about", true},
    {"docs", "open-docs", true},
    {"check_updates", "check-updates", true},
    {"restart_route", "restart-route", false},
    {"pause_route", "pause-route", false},
    {"connect", "connect", false},
    {"disconnect", "disconnect", false},
}};

const TrayAction* find_action(std::string_view item) {
  for (const TrayAction& action : kTrayActions) {
    if (action.item == item) return &action;
  }
  return nullptr;
}

void show_main_window(framework::AppHandle& app) {
  if (framework::Window* window = app.get_window(kMainWindowLabel)) show_and_focus(*window);
}

void handle_item(framework::AppHandle& app, std::string_view item) {
  if (item == kCompactViewItem) {
    toggle_compact_view(app);
    return;
  }
  if (item == "quit") app.exit(0);
  const TrayAction* action = find_action(item);
  if (!action) return;
  if (action->brings_window_forward) show_main_window(app);
  app.emit(kTrayActionEvent, Json(std::string(action->payload)));
}

}  // namespace

std::vector<framework::MenuEntry> tray_menu(std::string_view user) {
  using framework::MenuEntry;
  return {
      {"dashboard", "Dashboard", ""},
      {"account", "Account: " + std::string(user), ""},
      MenuEntry::separator(),
      {"settings", "Network Settings...", "CmdOrCtrl+,"},
      {"troubleshoot", "Diagnostics", ""},
      {"feedback", "Send Feedback", ""},
      {"about", "About Warderlyn", ""},
      MenuEntry::separator(),
      {"docs", "Docs", ""},
      {"check_updates", "Check for Updates", ""},
      MenuEntry::separator(),
      {"restart_route", "Restart Route", "CmdOrCtrl+R"},
      {"pause_route", "Pause Route", "CmdOrCtrl+P"},
      {"connect", "Quick Connect", ""},
      {"disconnect", "Disconnect", ""},
      MenuEntry::separator(),
      {std::string(kCompactViewItem), std::string(kMiniViewTitle), ""},
      MenuEntry::separator(),
      {"quit", "Quit Warderlyn", "CmdOrCtrl+Q"},
  };
}

void handle_tray_event(framework::AppHandle& app, const framework::TrayEvent& event) {
  switch (event.kind) {
    case framework::TrayEventKind::LeftClick: show_main_window(app); return;
    case framework::TrayEventKind::RightClick:
    case framework::TrayEventKind::DoubleClick: return;
    case framework::TrayEventKind::MenuItem: handle_item(app, event.item_id); return;
  }
}

}  // namespace warderlyn::shell
