/*
 * Builds the tray menu from a table and answers clicks from the same table, so an item's id, title
 * and payload stay together. A left click shows the main window, while a menu click goes to
 * handle_item. That function deals with the compact view and quit items itself and sends the
 * payload of a table item to the page.
 */
#include "shell/tray_menu.h"

#include <array>
#include <string>

#include "shell/compact_view.h"
#include "window/main_window.h"

namespace warderlyn::shell {

using window::kMainWindowLabel;
using window::show_and_focus;

namespace {

// The items that pass a payload to the page, top to bottom; `ends_group` puts a separator after
// the item. The account item's title names the user.
struct TrayAction {
  std::string_view item;
  std::string_view title;
  std::string_view accelerator;
  // What the page receives in place of the item id; the two can differ, as "check_updates" sends
  // "check-updates".
  std::string_view payload;
  // False for the route and connection items, which leave the window as it is.
  bool brings_window_forward;
  bool ends_group = false;
};

constexpr std::string_view kAccountItem = "account";

// The count must follow the rows: one row too many does not compile, while a count too high adds
// an item with empty texts.
constexpr std::array<TrayAction, 12> kTrayActions{{
    {"dashboard", "Dashboard", "", "open-dashboard", true},
    {kAccountItem, "Account: ", "", "open-account", true, true},
    {"settings", "Network Settings...", "CmdOrCtrl+,", "open-settings", true},
    {"troubleshoot", "Diagnostics", "", "troubleshoot", true},
    {"feedback", "Send Feedback", "", "feedback", true},
    {"about", "About Warderlyn", "", "about", true, true},
    {"docs", "Docs", "", "open-docs", true},
    {"check_updates", "Check for Updates", "", "check-updates", true, true},
    {"restart_route", "Restart Route", "CmdOrCtrl+R", "restart-route", false},
    {"pause_route", "Pause Route", "CmdOrCtrl+P", "pause-route", false},
    {"connect", "Quick Connect", "", "connect", false},
    {"disconnect", "Disconnect", "", "disconnect", false, true},
}};

// The pointer refers into the constant table and stays valid for the whole run; null means the id
// has no row.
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
  // Quit has no row in the table, so no event is sent for it.
  if (item == "quit") app.exit(0);
  const TrayAction* action = find_action(item);
  if (!action) return;
  // The window is brought forward before the page hears of the choice. The event is sent even when
  // there is no main window.
  if (action->brings_window_forward) show_main_window(app);
  app.emit(kTrayActionEvent, Json(std::string(action->payload)));
}

}  // namespace

std::vector<framework::MenuEntry> tray_menu(std::string_view user) {
  using framework::MenuEntry;
  std::vector<MenuEntry> entries;
  for (const TrayAction& action : kTrayActions) {
    std::string title(action.title);
    // The table's title ends in a space, so the name is appended directly; an empty name leaves
    // "Account: ".
    if (action.item == kAccountItem) title += user;
    entries.push_back(
        {std::string(action.item), std::move(title), std::string(action.accelerator)});
    if (action.ends_group) entries.push_back(MenuEntry::separator());
  }
  // The title is only a starting value, as no window is looked at here; setup_main_window corrects
  // it once the saved size is restored. Twelve rows and four group ends give 16 entries so far,
  // and these last three make 19.
  entries.push_back({std::string(kCompactViewItem), std::string(kMiniViewTitle), ""});
  entries.push_back(MenuEntry::separator());
  entries.push_back({"quit", "Quit Warderlyn", "CmdOrCtrl+Q"});
  return entries;
}

void handle_tray_event(framework::AppHandle& app, const framework::TrayEvent& event) {
  switch (event.kind) {
    case framework::TrayEventKind::LeftClick:
      show_main_window(app);
      return;
    case framework::TrayEventKind::RightClick:
    case framework::TrayEventKind::DoubleClick:
      return;
    case framework::TrayEventKind::MenuItem:
      handle_item(app, event.item_id);
      return;
  }
}

}  // namespace warderlyn::shell
