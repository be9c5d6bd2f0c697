/*
 * Checks how the main window's size and maximized flag are written to a JSON file and read back at
 * setup. Window events go through `handle_window_event`, which may write the file;
 * `setup_main_window` reads it, resizes the window and titles the tray's compact item. The two
 * share nothing but that file, kept in a temporary home and held in logical units, while the fake
 * window reports device pixels. Two tables cover the restoring and saving directions, and the
 * tests after them cover a full round trip, other windows, an unusable folder and a second build.
 * A file that cannot be used counts as absent, and events that should not save leave it untouched.
 */
#include "shell/window_state.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/fake_app.h"
#include "support/temp_home.h"
#include "window/installer_window_state.h"

namespace warderlyn::shell {
namespace {

using framework::WindowEventKind;
using testing::FakeApp;
using testing::FakeWindow;
using testing::TempHome;

// Relative to the temporary home. The folder carries the build's identifier, which is why a build
// with another identifier has a separate file.
const std::string kStateFile =
    "Library/Application Support/com.warderlyn.desktop/window-state.json";

class WindowStateTest : public ::testing::Test {
 protected:
  // Members are initialised before this body runs, so `installer` already points to a live state,
  // and tests can change its lock later through the same pointer.
  WindowStateTest() { app.manage(installer); }

  void send(WindowEventKind kind) { handle_window_event(app, app.main_window(), {kind}); }
  std::optional<std::string> saved() const { return home.read(kStateFile); }
  // No value means the item was never retitled, which differs from a title set to empty text.
  std::optional<std::string> compact_item_title() {
    auto& titles = app.fake_tray().item_titles;
    auto it = titles.find("toggle_mini");
    return it == titles.end() ? std::nullopt : std::optional(it->second);
  }

  // Declared first so that the home exists before the app is built and is destroyed after it.
  TempHome home;
  FakeApp app;
  std::shared_ptr<InstallerWindowState> installer = std::make_shared<InstallerWindowState>();
};

struct RestoreCase {
  std::string name;
  std::optional<std::string> file;  // none: no file
  std::vector<std::string> changes;
  std::string title;
  double scale = 1;
};

void PrintTo(const RestoreCase& c, std::ostream* out) { *out << c.name; }

// Adds the parameter through `WithParamInterface`, because `TestWithParam` would bring in a second
// `Test` base beside the one from the fixture. `PersistTable` does the same.
class RestoreTable : public WindowStateTest, public ::testing::WithParamInterface<RestoreCase> {};

TEST_P(RestoreTable, SetupRestoresTheSavedStateAndTitlesTheCompactItem) {
  const RestoreCase& c = GetParam();
  if (c.file) home.write(kStateFile, *c.file);
  app.main_window().state.scale_factor = c.scale;
  // The window starts at 1280x840 logical units, which is 2560x1680 device pixels at scale 2. That
  // is a full view, so a case without a usable file ends with `Mini View`.
  app.main_window().state.inner_size = {static_cast<std::uint32_t>(1280 * c.scale),
                                        static_cast<std::uint32_t>(840 * c.scale)};

  setup_main_window(app);

  EXPECT_EQ(app.main_window().changes, c.changes);
  EXPECT_EQ(compact_item_title(), c.title);
  // With no file given, both sides are empty, so setup must not create one either.
  EXPECT_EQ(saved(), c.file) << "restoring never writes";
}

RestoreCase restored(std::string name, std::string file, std::vector<std::string> changes,
                     std::string title, double scale = 1) {
  return {std::move(name), std::move(file), std::move(changes), std::move(title), scale};
}

// An unusable file has the same outcome as none: no window call at all, and the title for a full
// window.
RestoreCase ignored(std::string name, std::string file) {
  return {std::move(name), std::move(file), {}, "Mini View"};
}

INSTANTIATE_TEST_SUITE_P(
    Files, RestoreTable,
    ::testing::Values(
        RestoreCase{"no_file", std::nullopt, {}, "Mini View"},
        restored("edges_below_the_minimum", R"({"width":100,"height":200})", {"set_size 360x360"},
                 "Open Full View"),
        restored("halves_round_away_from_zero",
                 R"({"width":800.5,"height":600.49,"maximized":false})", {"set_size 801x600"},
                 "Open Full View"),
        restored("without_maximized", R"({"width":1000,"height":700})", {"set_size 1000x700"},
                 "Mini View"),
        restored("maximized_after_the_size", R"({"width":1000,"height":700,"maximized":true})",
                 {"set_size 1000x700", "maximize"}, "Mini View"),
        restored("compact_on_a_double_scale_display", R"({"width":460,"height":560})",
                 {"set_size 460x560"}, "Open Full View", 2),
        restored("full_on_a_double_scale_display", R"({"width":1280,"height":840})",
                 {"set_size 1280x840"}, "Mini View", 2),
        restored("height_alone_makes_it_compact", R"({"width":1800,"height":620})",
                 {"set_size 1800x620"}, "Open Full View"),
        restored("thresholds_themselves_are_full", R"({"width":761,"height":621})",
                 {"set_size 761x621"}, "Mini View"),
        restored("array_form", "[900,650,true]", {"set_size 900x650", "maximize"}, "Mini View"),
        restored("short_array_form", "[900,650]", {"set_size 900x650"}, "Mini View"),
        restored("white_space_around", " \n{\"width\":900,\"height\":700}\t\r\n",
                 {"set_size 900x700"}, "Mini View"),
        restored("exponents_and_unknown_keys",
                 R"({"x":{"deep":[1,null]},"width":8.005e2,"height":7E2,"y":"z"})",
                 {"set_size 801x700"}, "Mini View"),
        restored("negative_edge", R"({"width":-5,"height":1000})", {"set_size 360x1000"},
                 "Open Full View"),
        restored("limited_to_the_screen", R"({"width":100000,"height":100000,"maximized":true})",
                 {"set_size 1920x1080", "maximize"}, "Mini View"),
        restored("one_edge_beyond_the_screen", R"({"width":2500,"height":700})",
                 {"set_size 1920x700"}, "Mini View"),
        ignored("repeated_width", R"({"width":900,"height":700,"width":901})"),
        ignored("repeated_maximized",
                R"({"width":900,"height":700,"maximized":false,"maximized":true})"),
        ignored("text_after_the_object", R"({"width":900,"height":700} x)"),
        ignored("second_value", R"({"width":900,"height":700}{})"),
        ignored("malformed", R"({"width":900,)"),
        ignored("missing_height", R"({"width":900,"maximized":false})"),
        ignored("width_as_text", R"({"width":"900","height":700})"),
        ignored("maximized_as_number", R"({"width":900,"height":700,"maximized":1})"),
        ignored("maximized_null", R"({"width":900,"height":700,"maximized":null})"),
        ignored("array_too_long", "[900,700,true,1]"), ignored("array_too_short", "[900]"),
        ignored("bare_number", "900"),
        ignored("byte_order_mark", "\xEF\xBB\xBF{\"width\":900,\"height\":700}"),
        ignored("not_utf8", "{\"width\":900,\"height\":700,\"x\":\"\xFF\"}"), ignored("empty", "")),
    [](const auto& info) { return info.param.name; });

// The defaults describe an ordinary resize of an unlocked window with working queries, so a case
// names just what departs from that.
struct PersistCase {
  std::string name;
  FakeWindow::State window;
  std::optional<std::string> before;  // file content before the event
  std::optional<std::string> after;   // none: left as it was
  WindowEventKind event = WindowEventKind::Resized;
  std::optional<std::string> failing;  // window query that fails
  bool locked = false;
};

void PrintTo(const PersistCase& c, std::ostream* out) { *out << c.name; }

class PersistTable : public WindowStateTest, public ::testing::WithParamInterface<PersistCase> {};

TEST_P(PersistTable, WritesExactlyTheExpectedFile) {
  const PersistCase& c = GetParam();
  if (c.before) home.write(kStateFile, *c.before);
  app.main_window().state = c.window;
  // Both the failure and the lock must be in place before the event, since saving happens while it
  // is handled.
  if (c.failing) app.main_window().fail(*c.failing, "query failed");
  installer->setup_window_locked = c.locked;

  send(c.event);

  // Falls back to the earlier content when no new content is expected; if that is missing too, the
  // file must still not exist.
  EXPECT_EQ(saved(), c.after ? c.after : c.before);
}

// Width and height are device pixels, so at scale 2 the saved numbers are half of these.
FakeWindow::State sized(std::uint32_t width, std::uint32_t height, double scale = 1) {
  FakeWindow::State state;
  state.inner_size = {width, height};
  state.scale_factor = scale;
  return state;
}

// Fills 1920x1080 on purpose: if that size shows up in the file, the maximized state was not
// recognised.
FakeWindow::State maximized() {
  FakeWindow::State state = sized(1920, 1080);
  state.maximized = true;
  return state;
}

FakeWindow::State fixed() {
  FakeWindow::State state = sized(1000, 700);
  state.resizable = false;
  return state;
}

// Compared byte for byte, so key order, the lack of spaces and the `.0` on whole numbers are part
// of the format.
constexpr char kNormal1000x700[] = R"({"width":1000.0,"height":700.0,"maximized":false})";
// Written without `.0` and without the flag, so even a rewrite with the same values would change
// the text and be noticed.
constexpr char kKept[] = R"({"width":900,"height":650})";

INSTANTIATE_TEST_SUITE_P(
    Events, PersistTable,
    ::testing::Values(
        PersistCase{"resize_saves_the_size", sized(1000, 700), std::nullopt, kNormal1000x700},
        PersistCase{"close_request_saves_the_size", sized(1000, 700), std::nullopt, kNormal1000x700,
                    WindowEventKind::CloseRequested},
        PersistCase{"device_pixels_become_rounded_logical_units", sized(1601, 1201, 2),
                    std::nullopt, R"({"width":801.0,"height":601.0,"maximized":false})"},
        PersistCase{"small_window_saved_at_the_minimum", sized(200, 100), std::nullopt,
                    R"({"width":360.0,"height":360.0,"maximized":false})"},
        PersistCase{"maximized_keeps_the_saved_normal_size", maximized(), kKept,
                    R"({"width":900.0,"height":650.0,"maximized":true})"},
        PersistCase{"maximized_without_a_saved_size", maximized(), std::nullopt,
                    R"({"width":1280.0,"height":840.0,"maximized":true})"},
        PersistCase{"maximized_over_a_malformed_file", maximized(), "{oops",
                    R"({"width":1280.0,"height":840.0,"maximized":true})"},
        PersistCase{"maximized_query_failing_saves_the_size", maximized(), std::nullopt,
                    R"({"width":1920.0,"height":1080.0,"maximized":false})",
                    WindowEventKind::Resized, "is_maximized"},
        PersistCase{"resizable_query_failing_still_saves", sized(1000, 700), std::nullopt,
                    kNormal1000x700, WindowEventKind::Resized, "is_resizable"},
        PersistCase{"longer_malformed_file_fully_replaced", sized(1000, 700),
                    R"({"width":900,"height":700} and a long tail of text after the object)",
                    kNormal1000x700},
        PersistCase{"not_resizable_writes_nothing", fixed(), kKept, std::nullopt},
        PersistCase{"setup_window_locked_writes_nothing", sized(1000, 700), kKept, std::nullopt,
                    WindowEventKind::Resized, std::nullopt, true},
        PersistCase{"locked_close_writes_nothing", sized(1000, 700), std::nullopt, std::nullopt,
                    WindowEventKind::CloseRequested, std::nullopt, true},
        PersistCase{"size_unreadable_writes_nothing", sized(1000, 700), kKept, std::nullopt,
                    WindowEventKind::Resized, "inner_size"},
        PersistCase{"scale_unreadable_writes_nothing", sized(1000, 700), kKept, std::nullopt,
                    WindowEventKind::Resized, "scale_factor"},
        PersistCase{"move_writes_nothing", sized(1000, 700), kKept, std::nullopt,
                    WindowEventKind::Moved},
        PersistCase{"focus_writes_nothing", sized(1000, 700), std::nullopt, std::nullopt,
                    WindowEventKind::Focused},
        PersistCase{"scale_change_writes_nothing", sized(1000, 700), std::nullopt, std::nullopt,
                    WindowEventKind::ScaleChanged},
        PersistCase{"destruction_writes_nothing", sized(1000, 700), std::nullopt, std::nullopt,
                    WindowEventKind::Destroyed}),
    [](const auto& info) { return info.param.name; });

TEST_F(WindowStateTest, MaximizedWindowReopensAtItsLastNormalSize) {
  FakeWindow& window = app.main_window();
  window.state.inner_size = {1000, 700};
  send(WindowEventKind::Resized);
  // From here the window reports 1920x1080, yet the file must keep 1000x700 from the first event
  // through both a resize and a close.
  window.state = maximized();
  send(WindowEventKind::Resized);
  send(WindowEventKind::CloseRequested);
  EXPECT_EQ(saved(), R"({"width":1000.0,"height":700.0,"maximized":true})");

  // A second app on the same home stands for the next start. It is resized before being maximized,
  // so leaving the maximized state can return to the normal size.
  FakeApp next;
  setup_main_window(next);
  EXPECT_EQ(next.main_window().changes,
            (std::vector<std::string>{"set_size 1000x700", "maximize"}));
}

TEST_F(WindowStateTest, AScreenThatCannotBeReadLimitsNothing) {
  // A width of 2500 would be cut to 1920 if the screen could be read, so its survival shows that
  // the limit was dropped.
  home.write(kStateFile, R"({"width":2500,"height":1200})");
  app.main_window().fail("screen_size", "no monitor");
  setup_main_window(app);
  EXPECT_EQ(app.main_window().changes, (std::vector<std::string>{"set_size 2500x1200"}));
}

TEST_F(WindowStateTest, OnlyTheMainWindowIsSaved) {
  // The size is one that would be saved for the main window, so the missing file can be put down
  // to which window sent the event.
  FakeWindow& other = app.add_window("other", sized(1000, 700));
  handle_window_event(app, other, {WindowEventKind::Resized});
  EXPECT_EQ(saved(), std::nullopt);
}

TEST_F(WindowStateTest, UncreatableFolderIsSkippedSilently) {
  // A plain file occupies the first folder of the path, so the folders below it cannot be created.
  // The event must neither throw nor replace that file.
  home.write("Library", "a file where the folder should be");
  app.main_window().state = sized(1000, 700);
  send(WindowEventKind::Resized);
  EXPECT_EQ(saved(), std::nullopt);
  EXPECT_EQ(home.read("Library"), "a file where the folder should be");
}

TEST_F(WindowStateTest, SetupWithoutAMainWindowDoesNothing) {
  // The saved file is valid, so the missing window is the one reason left for the tray item to
  // keep its title.
  home.write(kStateFile, kKept);
  app.remove_window("main");
  setup_main_window(app);
  EXPECT_TRUE(app.fake_tray().retitles.empty());
}

TEST_F(WindowStateTest, InstallerBuildKeepsItsOwnFile) {
  framework::BuildContext installer_build = testing::desktop_build_context();
  // The identifier alone differs from the desktop build, and it picks the folder. Both apps use
  // the same home, so the last check shows that the desktop build's file was not written.
  installer_build.identifier = "com.warderlyn.installer";
  FakeApp installer_app(installer_build);
  installer_app.main_window().state = sized(1000, 700);
  handle_window_event(installer_app, installer_app.main_window(), {WindowEventKind::Resized});
  EXPECT_EQ(home.read("Library/Application Support/com.warderlyn.installer/window-state.json"),
            kNormal1000x700);
  EXPECT_EQ(saved(), std::nullopt);
}

}  // namespace
}  // namespace warderlyn::shell
