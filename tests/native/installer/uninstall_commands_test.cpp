// Uninstalling: the target and the user data paths, with HOME unset, empty or relative.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "installer/installer_fixture.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {
namespace {

namespace fs = std::filesystem;

// The state letter of /proc/<pid>/stat; a program ended but not yet reaped shows 'Z'.
char process_state(pid_t pid) {
  // Without /proc, or once the process is gone, the stream does not open and the text stays empty,
  // which ends in '?' below.
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The program's name stands in parentheses before the state and may itself hold spaces or ')',
  // so the search runs from the end: in `41 (a) b) S 1` the letter two places after the last ')'
  // is S.
  const std::size_t close = stat.rfind(')');
  return close == std::string::npos || close + 2 >= stat.size() ? '?' : stat[close + 2];
}

class Uninstall : public testing::InstallerTest {
 protected:
  Uninstall() {
    // A fixed target, so HOME can change without moving it.
    set("WARDERLYN_INSTALLER_TARGET_APP_PATH", target());
  }
};

// Paths relative to the home folder. The tests pick the launch agent as kUserData[6], so a new
// entry goes after it, or those indexes have to change as well.
constexpr const char* kUserData[] = {
    "Library/Application Support/Warderlyn/state.json",
    "Library/Application Support/com.warderlyn.desktop/window-state.json",
    "Library/Caches/com.warderlyn.desktop/cache.db",
    "Library/Logs/Warderlyn/warderlyn.log",
    "Library/Preferences/com.warderlyn.desktop.plist",
    "Library/Saved Application State/com.warderlyn.desktop.savedState/windows.plist",
    "Library/LaunchAgents/com.warderlyn.desktop.plist",
};

TEST_F(Uninstall, NothingInstalledTouchesNothing) {
  for (const char* file : kUserData) tree.file(std::string("home/") + file, "x");
  EXPECT_EQ(value_of("installer_uninstall_app"),
            Json::parse(R"({"removed":false,"target_app_path":")" + target() +
                        R"(","detail":"Warderlyn is not installed."})"));
  // With no app to remove, the command must stop before the user data: files it would clean after
  // a real removal are all still there.
  for (const char* file : kUserData) EXPECT_TRUE(fs::exists(path(std::string("home/") + file)));
}

TEST_F(Uninstall, TheTargetGoesAndUserDataIsCountedByHome) {
  struct Case {
    std::string name;
    std::optional<std::string> home;  // relative to the test folder; "" and "rel" as written
    std::vector<std::string> present;
    std::string ending;
  };
  const std::string cleaned = " Additional user data and launch artifacts were also cleaned.";
  const std::string none = " No additional user data paths were found.";
  // Only the absolute HOME leads to user data. In the last three cases the launch agent's file
  // does exist under the test's home, yet it must be neither removed nor mentioned, so they share
  // the ending of the case with no files.
  const std::vector<Case> cases = {
      {"none of the paths", "home", {}, none},
      {"only the launch agent", "home", {kUserData[6]}, cleaned},
      {"all of them", "home", {std::begin(kUserData), std::end(kUserData)}, cleaned},
      {"HOME unset", std::nullopt, {kUserData[6]}, none},
      {"HOME empty", "", {kUserData[6]}, none},
      {"HOME relative", "rel", {kUserData[6]}, none},
  };
  for (const Case& c : cases) {
    // The uninstall of the previous case removed the bundle, so each case builds its own.
    make_bundle("home/Applications/Warderlyn.app");
    for (const std::string& file : c.present) tree.file("home/" + file, "x");
    if (!c.home) {
      set("HOME", std::nullopt);
    } else if (*c.home == "home") {
      set("HOME", path("home"));
    } else {
      set("HOME", *c.home);
    }
    Json removed = value_of("installer_uninstall_app");
    EXPECT_EQ(removed["removed"], true) << c.name;
    EXPECT_EQ(removed["detail"], "Warderlyn was removed from Applications." + c.ending) << c.name;
    EXPECT_FALSE(fs::exists(target())) << c.name;
    // An optional without a value is unequal to any string, so the unset HOME gives false here, as
    // "" and "rel" do.
    const bool cleans = c.home == "home";
    for (const std::string& file : c.present) {
      EXPECT_EQ(fs::exists(path("home/" + file)), !cleans) << c.name << ": " << file;
    }
    // Files that one case rightly leaves behind would be found by the next and change its ending.
    fs::remove_all(path("home/Library"));
  }
}

TEST_F(Uninstall, ALinkAmongTheUserDataIsRemovedItselfNotWhatItPointsTo) {
  make_bundle("home/Applications/Warderlyn.app");
  tree.file("elsewhere/keep.plist", "x");
  tree.folder("home/Library/LaunchAgents");
  tree.link("home/Library/LaunchAgents/com.warderlyn.desktop.plist", path("elsewhere/keep.plist"));
  value_of("installer_uninstall_app");
  // symlink_status looks at the link itself. A plain exists would follow it, and so would also
  // report false for a link left behind with its target deleted.
  EXPECT_FALSE(fs::exists(
      fs::symlink_status(path("home/Library/LaunchAgents/com.warderlyn.desktop.plist"))));
  EXPECT_TRUE(fs::exists(path("elsewhere/keep.plist")));
}

TEST_F(Uninstall, TheAutostartEntryGoesWithTheLaunchAgent) {
  const std::string entry = "autostart/com.warderlyn.desktop.desktop";
  const std::string cleaned =
      "Warderlyn was removed from Applications. Additional user data and launch artifacts were "
      "also cleaned.";
  struct Case {
    std::string name;
    std::optional<std::string> config;  // XDG_CONFIG_HOME relative to the test folder
    std::string folder;                 // where the entry is, relative to the test folder
  };
  // Without XDG_CONFIG_HOME the entry is looked for under home/.config, otherwise under the folder
  // the variable names.
  for (const Case& c : std::vector<Case>{{"home's own", std::nullopt, "home/.config"},
                                         {"XDG_CONFIG_HOME", "config", "config"}}) {
    make_bundle("home/Applications/Warderlyn.app");
    tree.file("elsewhere/keep.desktop", "x");
    tree.file("home/.config/autostart/other.desktop", "x");
    tree.folder(c.folder + "/autostart");
    // The entry is a link, so this also checks that the removal stops at the link and keeps the
    // file behind it.
    tree.link(c.folder + "/" + entry, path("elsewhere/keep.desktop"));
    set("XDG_CONFIG_HOME", c.config ? std::optional(path(*c.config)) : std::nullopt);

    // The entry is the only leftover this test lays out, so it alone must bring the sentence about
    // cleaned user data.
    EXPECT_EQ(value_of("installer_uninstall_app")["detail"], cleaned) << c.name;
    EXPECT_FALSE(fs::exists(fs::symlink_status(path(c.folder + "/" + entry)))) << c.name;
    EXPECT_TRUE(fs::exists(path("elsewhere/keep.desktop"))) << c.name;
    EXPECT_TRUE(fs::exists(path("home/.config/autostart/other.desktop"))) << c.name;
  }
}

TEST_F(Uninstall, ARefusedAdministratorPromptFailsWithTheTarget) {
  make_bundle("home/Applications/Warderlyn.app", {.marker = "old"});
  // One immutable file inside the bundle is enough to make the plain removal fail, which leads to
  // the administrator prompt that the next tool failure refuses.
  const std::string pinned = target() + "/Contents/Resources/marker";
  if (!testing::make_immutable(pinned, true)) GTEST_SKIP() << "no immutable files here";
  fail_tool("osascript.shell", "execution error: User canceled. (-128)");
  tree.file("home/Library/LaunchAgents/com.warderlyn.desktop.plist", "x");
  EXPECT_EQ(error_of("installer_uninstall_app"), "failed to remove " + target());
  // User data goes only after the app itself: when the target cannot be removed, the launch agent
  // has to stay.
  EXPECT_TRUE(fs::exists(path("home/Library/LaunchAgents/com.warderlyn.desktop.plist")));
  testing::make_immutable(pinned, false);
}

TEST_F(Uninstall, TheRunningCopyIsAskedToQuitAndItsProcessesEnded) {
  make_bundle("home/Applications/Warderlyn.app");
  // A program that stays until it is ended, started as `open` starts the app.
  fs::copy_file("/bin/sleep", target() + "/Contents/MacOS/warderlyn",
                fs::copy_options::overwrite_existing);
  auto opened = run_tool("open", {target(), "--args", "300"});
  ASSERT_TRUE(opened && opened->succeeded());
  const pid_t pid = Json::parse(*read_state("launches.log"))["pid"].get<pid_t>();
  // Signal 0 delivers nothing and only asks whether the process exists. Without this check, a
  // program that never started would pass as ended below.
  ASSERT_EQ(kill(pid, 0), 0);

  value_of("installer_uninstall_app");
  auto osascript = tool_calls("osascript");
  // One call in all: the request to quit. The bundle can be removed directly here, so no
  // administrator prompt may follow.
  ASSERT_EQ(osascript.size(), 1u);
  EXPECT_EQ(osascript[0].arguments[1],
            R"(if application "Warderlyn" is running then tell application "Warderlyn" to quit)");
  bool ended = false;
  // Waits up to 400 times 25 ms, ten seconds, because a process may take a moment to end after the
  // command has returned.
  for (int i = 0; i < 400 && !ended; ++i) {
    // An ended process that its parent has not reaped still answers signal 0, so the state 'Z' has
    // to count as ended too.
    ended = kill(pid, 0) != 0 || process_state(pid) == 'Z';
    if (!ended) usleep(25000);
  }
  EXPECT_TRUE(ended) << "the program started from the bundle still runs";
  // On failure the copied sleep would otherwise outlive the test by up to 300 seconds.
  if (!ended) kill(pid, SIGKILL);
}

}  // namespace
}  // namespace warderlyn::installer
