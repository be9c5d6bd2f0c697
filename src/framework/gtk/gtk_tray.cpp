/*
 * Builds the tray indicator with its menu and lets the program change item titles later. The
 * constructor turns each menu entry into a GTK item, translates its shortcut, connects its click
 * and remembers its widget by id. A click runs through on_item_activate to the application's
 * tray_event hook with that same id, so the ids tie clicks and title changes together.
 */
#include <cctype>
#include <string>

#include "framework/gtk/gtk_internal.h"

namespace warderlyn::framework::gtk {
namespace {

// Owned by the signal connection, which calls free_item_click when it goes away. The id is a copy,
// so the menu description may be gone by the time of a click; the app is borrowed and must outlive
// the menu.
struct ItemClick {
  GtkAppHandle* app;
  std::string id;
};

void on_item_activate(GtkMenuItem*, gpointer data) {
  auto* click = static_cast<ItemClick*>(data);
  if (const auto& handler = click->app->hooks().tray_event) {
    handler(*click->app, TrayEvent{TrayEventKind::MenuItem, click->id});
  }
}

void free_item_click(gpointer data, GClosure*) { delete static_cast<ItemClick*>(data); }

// "CmdOrCtrl+," in the framework's notation becomes GTK's "<Control>comma".
std::string gtk_accelerator(std::string_view accelerator) {
  std::string result;
  std::string_view rest = accelerator;
  while (true) {
    // Searching from position 1 keeps a key that is itself a plus: "Ctrl++" splits into "Ctrl" and
    // "+".
    auto plus = rest.find('+', 1);
    if (plus == std::string_view::npos) break;
    std::string_view modifier = rest.substr(0, plus);
    if (modifier == "CmdOrCtrl" || modifier == "CommandOrControl" || modifier == "Ctrl" ||
        modifier == "Control" || modifier == "Cmd" || modifier == "Command") {
      result += "<Control>";
    } else if (modifier == "Shift") {
      result += "<Shift>";
    } else if (modifier == "Alt" || modifier == "Option") {
      result += "<Alt>";
    }
    rest = rest.substr(plus + 1);
  }
  if (rest == ",") {
    result += "comma";
  } else if (rest.size() == 1) {
    // Letters are lowered because Shift is spelled out on its own: "CmdOrCtrl+Shift+Q" becomes
    // "<Control><Shift>q".
    result += static_cast<char>(std::tolower(static_cast<unsigned char>(rest[0])));
  } else {
    result += rest;
  }
  return result;
}

}  // namespace

IndicatorTray::IndicatorTray(GtkAppHandle& app, const std::vector<MenuEntry>& menu,
                             std::string_view identifier, std::string_view icon_folder) {
  GtkWidget* gtk_menu = gtk_menu_new();
  // The exported menu takes its shortcuts from an accel group, not from the label alone. The
  // group is attached to no window, so the keys never act inside the main window.
  GtkAccelGroup* accelerators = gtk_accel_group_new();
  gtk_menu_set_accel_group(GTK_MENU(gtk_menu), accelerators);
  for (const MenuEntry& entry : menu) {
    if (entry.is_separator()) {
      gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu), gtk_separator_menu_item_new());
      continue;
    }
    GtkWidget* item = gtk_menu_item_new_with_label(entry.title.c_str());
    if (!entry.accelerator.empty()) {
      guint key = 0;
      GdkModifierType modifiers{};
      gtk_accelerator_parse(gtk_accelerator(entry.accelerator).c_str(), &key, &modifiers);
      // A zero key means GTK could not parse the text; the item is then added without a shortcut.
      if (key) {
        gtk_widget_add_accelerator(item, "activate", accelerators, key, modifiers,
                                   GTK_ACCEL_VISIBLE);
      }
    }
    g_signal_connect_data(item, "activate", G_CALLBACK(on_item_activate),
                          new ItemClick{&app, entry.id}, free_item_click, GConnectFlags{});
    gtk_menu_shell_append(GTK_MENU_SHELL(gtk_menu), item);
    // The menu owns the widgets and the map only points to them. With a repeated id the first item
    // keeps the entry.
    items_.emplace(entry.id, item);
  }
  gtk_widget_show_all(gtk_menu);
  // The menu holds its own reference to the group by now.
  g_object_unref(accelerators);

  std::string id(identifier);
  indicator_ =
      icon_folder.empty()
          ? app_indicator_new(id.c_str(), "network-vpn", APP_INDICATOR_CATEGORY_APPLICATION_STATUS)
          : app_indicator_new_with_path(id.c_str(), "iconTemplate",
                                        APP_INDICATOR_CATEGORY_APPLICATION_STATUS,
                                        std::string(icon_folder).c_str());
  app_indicator_set_menu(indicator_, GTK_MENU(gtk_menu));
  // An indicator starts out passive, that is hidden, so it is made active once its menu is in
  // place.
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

Result<void> IndicatorTray::set_item_title(std::string_view id, std::string_view title) {
  auto it = items_.find(id);
  if (it == items_.end()) return fail("menu item not found: " + std::string(id));
  gtk_menu_item_set_label(GTK_MENU_ITEM(it->second), std::string(title).c_str());
  return success();
}

// Indicators have no tooltip of their own; hosts that show one read the title.
Result<void> IndicatorTray::set_tooltip(std::string_view tooltip) {
  app_indicator_set_title(indicator_, std::string(tooltip).c_str());
  return success();
}

}  // namespace warderlyn::framework::gtk
