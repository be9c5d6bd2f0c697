/*
 * Checks the tray menu's contents, the reaction to tray events and the tooltip command against a
 * fake app that records window calls, emitted events and tray changes. Events go straight into
 * `handle_tray_event`, while the tooltip goes through the command dispatcher. Most menu items turn
 * into a `tray-action` event, some after bringing the window forward; quitting and the view toggle
 * act without emitting. Since the fakes log calls in order, comparing whole lists proves both the
 * order of steps and that nothing else happened. Failures are injected by operation name before
 * the event is sent.
 */
#include "shell/tray_menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "json/write.h"
#include "support/fake_app.h"
#include "window/installer_window_state.h"

namespace warderlyn::shell {
namespace {

using app::dispatch_command;
using framework::TrayEvent;
using framework::TrayEventKind;
using testing::FakeApp;
using testing::FakeExit;
using testing::FakeWindow;

// Emits land in the main window's change log too, so a test sees what came first.
class OrderedApp : public FakeApp {
 public:
  // Logs the event in the window's list before the base class records it, giving one sequence for
  // window calls and emits. With the main window removed the lookup yields null and just the base
  // record remains.
  void emit(std::string_view event, const Json& payload) override {
    if (auto* window = static_cast<FakeWindow*>(get_window("main"))) {
      window->changes.push_back("emit " + std::string(event) + " " + json::write_json(payload));
    }
    FakeApp::emit(event, payload);
  }
};

TrayEvent item(std::string id) { return {TrayEventKind::MenuItem, std::move(id)}; }

std::string describe(const framework::MenuEntry& entry) {
  if (entry.is_separator()) return "---";
  return entry.id + " | " + entry.title + " | " + entry.accelerator;
}

// An entry without a shortcut ends in `" | "` with nothing after it, so an accelerator added by
// mistake shows up. The name passed in appears unchanged after `Account: `.
TEST(TrayMenu, EntriesTopToBottom) {
  std::vector<std::string> entries;
  for (const auto& entry : tray_menu("ada lovelace")) entries.push_back(describe(entry));
  EXPECT_EQ(entries, (std::vector<std::string>{
                         "dashboard | Dashboard | ",
                         "account | Account: ada lovelace | ",
                         "---",
                         "settings | Network Settings... | CmdOrCtrl+,",
                         "troubleshoot | Diagnostics | ",
                         "feedback | Send Feedback | ",
                         "about | About Warderlyn | ",
                         "---",
                         "docs | Docs | ",
                         "check_updates | Check for Updates | ",
                         "---",
                         "restart_route | Restart Route | CmdOrCtrl+R",
                         "pause_route | Pause Route | CmdOrCtrl+P",
                         "connect | Quick Connect | ",
                         "disconnect | Disconnect | ",
                         "---",
                         "toggle_mini | Mini View | ",
                         "---",
                         "quit | Quit Warderlyn | CmdOrCtrl+Q",
                     }));
}

struct ItemCase {
  std::string id;
  std::vector<std::string> changes;  // on the main window, emits included
};

// GoogleTest finds this by argument-dependent lookup and prints the id in failure messages instead
// of the struct's raw bytes.
void PrintTo(const ItemCase& c, std::ostream* out) { *out << c.id; }

class ItemTable : public ::testing::TestWithParam<ItemCase> {};

// The payload is quoted because the log holds it as JSON text: `about` becomes `emit tray-action
// "about"`.
ItemCase forward(std::string id, std::string payload) {
  return {std::move(id), {"show", "set_focus", "emit tray-action \"" + payload + "\""}};
}

// Route and connection items act in the background, so no `show` or `set_focus` is expected before
// the emit.
ItemCase in_place(std::string id, std::string payload) {
  return {std::move(id), {"emit tray-action \"" + payload + "\""}};
}

TEST_P(ItemTable, BringsTheWindowForwardOnlyWhereItShouldThenEmits) {
  const ItemCase& c = GetParam();
  OrderedApp app;
  handle_tray_event(app, item(c.id));
  EXPECT_EQ(app.main_window().changes, c.changes);
}

// Reuses the same table without a window. `substr(5)` cuts off `emit `, so `emit tray-action
// "about"` becomes `tray-action "about"`, while window calls such as `show` are filtered out of
// the expectation.
TEST_P(ItemTable, EmitsEvenWithoutAWindow) {
  const ItemCase& c = GetParam();
  FakeApp app;
  app.remove_window("main");
  handle_tray_event(app, item(c.id));
  std::vector<std::string> emitted;
  for (const auto& e : app.emitted()) {
    emitted.push_back(e.event + " " + json::write_json(e.payload));
  }
  std::vector<std::string> expected;
  for (const auto& change : c.changes) {
    if (change.starts_with("emit ")) expected.push_back(change.substr(5));
  }
  EXPECT_EQ(emitted, expected);
}

// Ids match exactly, including case: `Dashboard` is as unknown as `unknown` and the empty id, and
// none of the three has any effect. GoogleTest does not accept an empty test name, so the empty id
// is listed as `empty`.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemTable,
    ::testing::Values(forward("dashboard", "open-dashboard"), forward("account", "open-account"),
                      forward("settings", "open-settings"), forward("troubleshoot", "troubleshoot"),
                      forward("feedback", "feedback"), forward("about", "about"),
                      forward("docs", "open-docs"), forward("check_updates", "check-updates"),
                      in_place("restart_route", "restart-route"),
                      in_place("pause_route", "pause-route"), in_place("connect", "connect"),
                      in_place("disconnect", "disconnect"), ItemCase{"unknown", {}},
                      ItemCase{"Dashboard", {}}, ItemCase{"", {}}),
    [](const auto& info) { return info.param.id.empty() ? std::string("empty") : info.param.id; });

// The fake logs a call even when it is told to fail, so the full list shows that neither error
// stops the steps after it.
TEST(TrayEvents, FailedShowStillFocusesAndEmits) {
  OrderedApp app;
  app.main_window().fail("show", "cannot show");
  app.main_window().fail("set_focus", "cannot focus");
  handle_tray_event(app, item("about"));
  EXPECT_EQ(app.main_window().changes,
            (std::vector<std::string>{"show", "set_focus", "emit tray-action \"about\""}));
}

TEST(TrayEvents, IconClicks) {
  FakeApp app;
  // Right and double clicks go first, while the log is still empty, so a call caused by either is
  // not hidden by those of the left click.
  handle_tray_event(app, {TrayEventKind::RightClick, ""});
  handle_tray_event(app, {TrayEventKind::DoubleClick, ""});
  EXPECT_TRUE(app.main_window().changes.empty());
  handle_tray_event(app, {TrayEventKind::LeftClick, ""});
  EXPECT_EQ(app.main_window().changes, (std::vector<std::string>{"show", "set_focus"}));
  EXPECT_TRUE(app.emitted().empty());
}

TEST(TrayEvents, QuitEndsTheProcessAtOnceWithStatusZero) {
  FakeApp app;
  // The fake app throws `FakeExit` where the process would end, which lets the test read the
  // status. Reaching `FAIL` means the handler returned instead.
  try {
    handle_tray_event(app, item("quit"));
    FAIL() << "the process did not end";
  } catch (const FakeExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_TRUE(app.main_window().changes.empty());
  EXPECT_TRUE(app.emitted().empty());
}

// `size` is in device pixels and `scale` converts it to logical units, the units in which the view
// is judged and `opens` is written.
struct ToggleCase {
  std::string name;
  framework::PhysicalSize size;
  double scale;
  std::string opens;  // the set_size line
  std::string title;
  std::optional<std::string> failing;  // window operation that fails
};

void PrintTo(const ToggleCase& c, std::ostream* out) { *out << c.name; }

class ToggleTable : public ::testing::TestWithParam<ToggleCase> {};

// The title expected is the one after the switch, so it offers the way back: a window made compact
// reads `Open Full View`. Centring, showing and focusing follow the resize even when an earlier
// operation fails.
TEST_P(ToggleTable, SwitchesViewCentresAndRetitles) {
  const ToggleCase& c = GetParam();
  FakeApp app;
  app.manage(std::make_shared<InstallerWindowState>());
  FakeWindow& window = app.main_window();
  window.state.inner_size = c.size;
  window.state.scale_factor = c.scale;
  if (c.failing) window.fail(*c.failing, "refused");

  handle_tray_event(app, item("toggle_mini"));

  EXPECT_EQ(window.changes, (std::vector<std::string>{c.opens, "center", "show", "set_focus"}));
  // Indexing creates an empty title if none was set, so a missing retitle fails the comparison
  // instead of the lookup.
  EXPECT_EQ(app.fake_tray().item_titles["toggle_mini"], c.title);
  EXPECT_TRUE(app.emitted().empty());
}

const std::string kToCompact = "set_size 460x560";
const std::string kToFull = "set_size 1280x840";

INSTANTIATE_TEST_SUITE_P(
    Sizes, ToggleTable,
    ::testing::Values(
        ToggleCase{"large_becomes_compact", {1000, 700}, 1, kToCompact, "Open Full View"},
        ToggleCase{"compact_becomes_full", {460, 560}, 1, kToFull, "Mini View"},
        ToggleCase{"narrow_counts_as_compact", {760, 900}, 1, kToFull, "Mini View"},
        ToggleCase{"low_counts_as_compact", {1800, 620}, 1, kToFull, "Mini View"},
        ToggleCase{"thresholds_count_as_large", {761, 621}, 1, kToCompact, "Open Full View"},
        ToggleCase{"large_at_double_scale", {2000, 1400}, 2, kToCompact, "Open Full View"},
        ToggleCase{"compact_at_double_scale", {920, 1120}, 2, kToFull, "Mini View"},
        ToggleCase{"compact_at_fractional_scale", {690, 840}, 1.5, kToFull, "Mini View"},
        ToggleCase{"unreadable_size_opens_compact",
                   {460, 560},
                   1,
                   kToCompact,
                   "Open Full View",
                   "inner_size"},
        ToggleCase{"unreadable_scale_opens_compact",
                   {460, 560},
                   1,
                   kToCompact,
                   "Open Full View",
                   "scale_factor"},
        ToggleCase{"failed_resize_still_retitles",
                   {1000, 700},
                   1,
                   kToCompact,
                   "Open Full View",
                   "set_size"},
        ToggleCase{
            "failed_centre_still_shows", {1000, 700}, 1, kToCompact, "Open Full View", "center"}),
    [](const auto& info) { return info.param.name; });

TEST(CompactViewToggle, LockedSetupWindowIsPinnedAgainForTheRestOfTheProcess) {
  FakeApp app;
  auto installer = std::make_shared<InstallerWindowState>();
  installer->setup_window_locked = true;
  app.manage(installer);
  FakeWindow& window = app.main_window();
  // The refused maximum size must stop neither the showing and focusing after it nor the retitle.
  window.fail("set_max_size", "refused");  // a failed lock is ignored

  handle_tray_event(app, item("toggle_mini"));
  handle_tray_event(app, item("toggle_mini"));

  const std::vector<std::string> once = {"set_resizable false", "set_min_size 1120x720",
                                         "set_max_size 1120x720", "show", "set_focus"};
  // The second toggle has to repeat the first one's calls exactly, so a locked window never
  // switches view, however often the item is chosen.
  std::vector<std::string> twice = once;
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(window.changes, twice);
  EXPECT_EQ(app.fake_tray().retitles,
            (std::vector<std::pair<std::string, std::string>>{
                {"toggle_mini", "Setup Window Locked"}, {"toggle_mini", "Setup Window Locked"}}));
}

TEST(CompactViewToggle, WithoutInstallerStateOrWindow) {
  FakeApp app;  // no InstallerWindowState registered: not locked
  handle_tray_event(app, item("toggle_mini"));
  EXPECT_EQ(app.main_window().changes.front(), kToCompact);

  app.remove_window("main");
  // Drops the title set by the first toggle, so the check below sees just what happens once the
  // window is gone.
  app.fake_tray().retitles.clear();
  handle_tray_event(app, item("toggle_mini"));
  EXPECT_TRUE(app.fake_tray().retitles.empty());
}

TEST(CompactViewToggle, FailedRetitleIsIgnored) {
  FakeApp app;
  // The window calls are expected in full although the tray refuses the new title.
  app.fake_tray().fail("set_item_title", "no such item");
  handle_tray_event(app, item("toggle_mini"));
  EXPECT_EQ(app.main_window().changes,
            (std::vector<std::string>{kToCompact, "center", "show", "set_focus"}));
}

// Success resolves with JSON null, and the text arrives with its inner and trailing newlines
// intact.
TEST(SetTrayTooltip, SetsTheTextUnchangedOrRejectsWithTheTraysError) {
  FakeApp app;
  auto call =
      testing::make_request({{"cmd", "set_tray_tooltip"}, {"tooltip", "Warderlyn\nRoute: ok\n"}});
  dispatch_command(app, call.request);
  EXPECT_EQ(call.settler->resolved(), Json(nullptr));
  EXPECT_EQ(app.fake_tray().tooltips, (std::vector<std::string>{"Warderlyn\nRoute: ok\n"}));

  app.fake_tray().fail("set_tooltip", "the indicator is gone");
  auto failing = testing::make_request({{"cmd", "set_tray_tooltip"}, {"tooltip", ""}});
  dispatch_command(app, failing.request);
  EXPECT_EQ(failing.settler->rejected(), "the indicator is gone");

  auto wrong = testing::make_request({{"cmd", "set_tray_tooltip"}, {"tooltip", 5}});
  dispatch_command(app, wrong.request);
  EXPECT_EQ(wrong.settler->rejected(),
            "invalid args `tooltip` for command `set_tray_tooltip`: "
            "invalid type: integer `5`, expected a string");
  // Two texts reached the tray: the first one and the empty one it refused. The number 5 was
  // rejected while decoding the arguments, before the tray was called.
  EXPECT_EQ(app.fake_tray().tooltips.size(), 2u);
}

}  // namespace
}  // namespace warderlyn::shell
