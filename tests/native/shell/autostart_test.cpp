/*
 * Checks start at login, which is kept as two files: a launch agent and a desktop autostart entry.
 * Tests describe the machine with a Host inside a temporary home, switch the setting and compare
 * the files left behind. The launch agent decides whether the setting is on; the entry has to
 * follow it, and even asking for the status may rewrite or remove the entry. The failure tests put
 * files, folders or links in the way to show that a failed step leaves the two files in agreement.
 * The last test goes through the command dispatcher with the real executable path.
 */
#include "shell/autostart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "json/write.h"
#include "platform/executable_path.h"
#include "platform/process.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace warderlyn::shell {
namespace {

using app::dispatch_command;
using testing::TempHome;

namespace fs = std::filesystem;

// These paths are relative to the temporary home. The two entry paths match the .config folder
// that host() passes, so a test that moves the config folder must build its own path.
const std::string kAgent = "Library/LaunchAgents/com.warderlyn.desktop.plist";
const std::string kAutostart = ".config/autostart";
const std::string kEntry = ".config/autostart/com.warderlyn.desktop.desktop";

// Takes the path already escaped for XML, so that a test spells out the escaping it expects and
// does not repeat the code under test.
std::string expected_agent(const std::string& escaped_path) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
         "<plist version=\"1.0\">\n"
         "<dict>\n"
         "  <key>Label</key>\n"
         "  <string>com.warderlyn.desktop</string>\n"
         "  <key>ProgramArguments</key>\n"
         "  <array>\n"
         "    <string>" +
         escaped_path +
         "</string>\n"
         "  </array>\n"
         "  <key>RunAtLoad</key>\n"
         "  <true/>\n"
         "  <key>KeepAlive</key>\n"
         "  <false/>\n"
         "</dict>\n"
         "</plist>\n";
}

// Likewise takes the Exec value already quoted.
std::string expected_entry(const std::string& exec) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Warderlyn\n"
         "Comment=Starts Warderlyn at login\n"
         "Exec=" +
         exec +
         "\n"
         "Icon=com.warderlyn.desktop\n"
         "Terminal=false\n";
}

// What desktop-file-validate finds wrong with the file; empty when it is clean.
std::string validation_problems(const std::string& path) {
  // The name has no slash, so the tool is looked up on the PATH. If it is not installed, the text
  // returned below makes the calling test fail instead of passing unchecked.
  auto run = platform::run_process({"desktop-file-validate", {path}});
  if (!run) return "desktop-file-validate did not run: " + run.error();
  std::string problems = run->standard_output + run->standard_error;
  // A failing exit status without output must not come back as the empty text that means no
  // problems.
  if (!run->succeeded() && problems.empty()) problems = "failed without a word";
  return problems;
}

// Gives each test its own home folder and a Host pointing into it, so files of one test are not
// seen by the next.
class Autostart : public ::testing::Test {
 protected:
  // The default path holds a space, an ampersand and angle brackets, so it needs both XML escaping
  // and desktop quoting. Pass std::nullopt for a program whose path is unknown.
  autostart::Host host(
      std::optional<std::string> executable = "/opt/Tom & Jerry <beta>/warderlyn") {
    return {home.path(), std::move(executable), home.file(".config")};
  }

  // The names in the autostart folder, so a second entry would show.
  std::vector<std::string> autostart_names() const {
    std::vector<std::string> names;
    // With an error code, a missing folder gives an empty list instead of an exception; tests rely
    // on this for the off state.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home.file(kAutostart), error)) {
      names.push_back(entry.path().filename());
    }
    // Directory iteration has no fixed order.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Follows links: a dangling link counts as absent, while a folder at this place counts as
  // present.
  bool agent_exists() const { return fs::exists(home.file(kAgent)); }

  TempHome home;
};

TEST_F(Autostart, AgentFileIsTheTemplateByteForByte) {
  auto on = autostart::set_enabled(host(), true);
  ASSERT_TRUE(on) << on.error();
  // The value returned is the new state, not whether something changed.
  EXPECT_TRUE(*on);
  EXPECT_EQ(home.read(kAgent), expected_agent("/opt/Tom &amp; Jerry &lt;beta&gt;/warderlyn"));
}

TEST_F(Autostart, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  // The lone E9 becomes one replacement character. E2 82 is the start of a three-byte character
  // cut short, and both bytes together become one replacement, not two. The complete C3 A9 is
  // kept.
  ASSERT_TRUE(autostart::set_enabled(host("/opt/caf\xE9/\xE2\x82/w\xC3\xA9"), true));
  EXPECT_EQ(home.read(kAgent), expected_agent("/opt/caf\xEF\xBF\xBD/\xEF\xBF\xBD/w\xC3\xA9"));
}

TEST_F(Autostart, OnAndOffRoundTrip) {
  EXPECT_FALSE(*autostart::macos_enabled(host()));
  EXPECT_FALSE(*autostart::set_enabled(host(), false)) << "off without a file is no error";

  EXPECT_TRUE(*autostart::set_enabled(host(), true));
  // Turning on while already on replaces the file, so a program that has moved is picked up.
  EXPECT_TRUE(*autostart::set_enabled(host("/usr/bin/warderlyn"), true)) << "rewritten";
  EXPECT_EQ(home.read(kAgent), expected_agent("/usr/bin/warderlyn"));
  EXPECT_TRUE(*autostart::macos_enabled(host()));

  EXPECT_FALSE(*autostart::set_enabled(host(), false));
  EXPECT_FALSE(std::filesystem::exists(home.file(kAgent)));
  EXPECT_FALSE(*autostart::macos_enabled(host()));
}

// The entry is not XML, so & and < stay as they are; the path is put in double quotes instead. A
// path without special characters is written bare.
TEST_F(Autostart, EntryIsTheTemplateWithTheProgramQuotedForDesktops) {
  ASSERT_TRUE(autostart::set_enabled(host(), true));
  EXPECT_EQ(home.read(kEntry), expected_entry("\"/opt/Tom & Jerry <beta>/warderlyn\""));
  ASSERT_TRUE(autostart::set_enabled(host("/usr/bin/warderlyn"), true));
  EXPECT_EQ(home.read(kEntry), expected_entry("/usr/bin/warderlyn"));
  EXPECT_EQ(validation_problems(home.file(kEntry)), "");
}

TEST_F(Autostart, OnOffAndOnAgainKeepExactlyOneValidEntryInStepWithTheAgent) {
  const std::string program = home.file("bin/warderlyn");
  const std::vector<std::string> one = {"com.warderlyn.desktop.desktop"};
  const std::vector<std::string> none = {};
  // The repeats matter: a second on must not add another entry, and a second off must not fail.
  for (bool enabled : {true, true, false, false, true}) {
    auto outcome = autostart::set_enabled(host(program), enabled);
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(*outcome, enabled);
    EXPECT_EQ(agent_exists(), enabled);
    EXPECT_EQ(autostart_names(), enabled ? one : none) << "turned " << enabled;
    // Asking for the status can itself change the entry, which is why the folder is listed again
    // afterwards.
    auto status = autostart::status(host(program));
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, enabled);
    EXPECT_EQ(autostart_names(), enabled ? one : none) << "looked at after turning " << enabled;
    if (enabled) {
      EXPECT_EQ(home.read(kEntry), autostart::autostart_entry(program));
      EXPECT_EQ(validation_problems(home.file(kEntry)), "");
    }
  }
}

TEST_F(Autostart, TheEntryFollowsXdgConfigHome) {
  autostart::Host moved = host("/usr/bin/warderlyn");
  // Moves just the entry; the launch agent stays under the home folder.
  moved.config_folder = home.file("elsewhere");
  ASSERT_TRUE(autostart::set_enabled(moved, true));
  EXPECT_TRUE(fs::exists(home.file("elsewhere/autostart/com.warderlyn.desktop.desktop")));
  EXPECT_FALSE(fs::exists(home.file(kEntry)));

  setenv("XDG_CONFIG_HOME", home.file("from-environment").c_str(), 1);
  EXPECT_EQ(autostart::this_host().config_folder, home.file("from-environment"));
  // A relative value is ignored and the .config folder of the home is used.
  setenv("XDG_CONFIG_HOME", "relative/config", 1);
  EXPECT_EQ(autostart::this_host().config_folder, home.path() + "/.config") << "only absolute";
}

// What is at the entry's place before start at login is looked at.
struct RepairCase {
  // Becomes part of the test name, so it may hold just letters, digits and underscores.
  std::string name;
  bool agent;                    // a launch agent of this program exists
  std::string agent_text;        // another agent's content, when not empty
  std::string entry_text;        // the entry placed first ("" for none)
  bool entry_is_link = false;    // placed as a link to a file outside
  std::string expected_program;  // the entry's program afterwards, "" for no entry
};

// Combines the temporary home with one RepairCase for each run.
class AutostartRepairs : public Autostart, public ::testing::WithParamInterface<RepairCase> {};

TEST_P(AutostartRepairs, LookingAtStartAtLoginPutsTheEntryInStepWithTheAgent) {
  const RepairCase& c = GetParam();
  // An empty agent_text stands for an agent that starts /usr/bin/warderlyn. That differs from the
  // program asking below, so the entry shows whose path was used.
  if (c.agent) {
    home.write(kAgent, c.agent_text.empty() ? autostart::launch_agent_plist("/usr/bin/warderlyn")
                                            : c.agent_text);
  }
  if (c.entry_is_link) {
    home.write("outside.desktop", c.entry_text);
    // Creating a link does not create its parent folder, so the folder has to come first.
    fs::create_directories(home.file(kAutostart));
    fs::create_symlink(home.file("outside.desktop"), home.file(kEntry));
  } else if (!c.entry_text.empty()) {
    home.write(kEntry, c.entry_text);
  }

  // The asking program is a third path, expected in the entry just when the agent's own program
  // cannot be read.
  auto status = autostart::status(host("/opt/this copy/warderlyn"));
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, c.agent) << "the answer is the agent's";
  if (c.expected_program.empty()) {
    EXPECT_EQ(autostart_names(), std::vector<std::string>{});
  } else {
    EXPECT_EQ(autostart_names(), std::vector<std::string>{"com.warderlyn.desktop.desktop"});
    // The link must be replaced by a real file, not written through.
    EXPECT_FALSE(fs::is_symlink(home.file(kEntry)));
    EXPECT_EQ(home.read(kEntry), autostart::autostart_entry(c.expected_program));
  }
  if (c.entry_is_link) {
    EXPECT_EQ(home.read("outside.desktop"), c.entry_text) << "what a link points to is kept";
  }
}

// Has the right file name but starts another program. The name belongs to this program, so such an
// entry is overwritten while on and removed while off.
const std::string kForeignEntry =
    "[Desktop Entry]\nType=Application\nName=Other\nExec=/bin/other\n";

// The copy in W & Co checks that the escaped ampersand in the agent is turned back before the path
// goes into the entry. The cases while off expect the entry to go whatever it holds, and for a
// link just the link itself.
INSTANTIATE_TEST_SUITE_P(
    Entries, AutostartRepairs,
    ::testing::Values(
        RepairCase{"missing_while_on", true, "", "", false, "/usr/bin/warderlyn"},
        RepairCase{"stale_program_while_on", true, "",
                   autostart::autostart_entry("/old/place/warderlyn"), false, "/usr/bin/warderlyn"},
        RepairCase{"foreign_while_on", true, "", kForeignEntry, false, "/usr/bin/warderlyn"},
        RepairCase{"link_while_on", true, "", kForeignEntry, true, "/usr/bin/warderlyn"},
        RepairCase{"in_step_while_on", true, "", autostart::autostart_entry("/usr/bin/warderlyn"),
                   false, "/usr/bin/warderlyn"},
        RepairCase{"agent_of_another_copy_names_its_program", true,
                   autostart::launch_agent_plist("/home/u/Applications/W & Co/warderlyn"), "",
                   false, "/home/u/Applications/W & Co/warderlyn"},
        RepairCase{"unreadable_agent_means_this_program", true, "not a property list", "", false,
                   "/opt/this copy/warderlyn"},
        RepairCase{"left_over_while_off", false, "", autostart::autostart_entry("/usr/bin/w"),
                   false, ""},
        RepairCase{"foreign_while_off", false, "", kForeignEntry, false, ""},
        RepairCase{"link_while_off", false, "", kForeignEntry, true, ""}),
    [](const auto& info) { return info.param.name; });

TEST_F(Autostart, AFailedAgentStepLeavesTheEntryInStepWithTheAgent) {
  // Turning on: the agent cannot be written through a dangling link, so it stays absent and the
  // entry written before it goes again.
  fs::create_directories(home.file("Library/LaunchAgents"));
  // The link's target lies in a folder that does not exist, so opening it for writing cannot
  // create the file.
  fs::create_symlink(home.file("no such folder/agent.plist"), home.file(kAgent));
  auto on = autostart::set_enabled(host(), true);
  ASSERT_FALSE(on);
  EXPECT_EQ(on.error(), "failed to write launch agent");
  EXPECT_FALSE(agent_exists());
  EXPECT_EQ(autostart_names(), std::vector<std::string>{});
  // Removes the link itself, clearing the place for the folder used next.
  fs::remove(home.file(kAgent));

  // Turning off: a folder at the agent's place cannot be removed, so it still counts as on and
  // the entry removed before it comes back.
  fs::create_directories(home.file(kAgent));
  auto off = autostart::set_enabled(host("/usr/bin/warderlyn"), false);
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error(), "failed to remove launch agent");
  // No entry existed before this call, so the one read here was written by it after the removal
  // failed.
  EXPECT_EQ(home.read(kEntry), autostart::autostart_entry("/usr/bin/warderlyn"));
}

TEST_F(Autostart, AFailedEntryStepLeavesTheAgentAsItWas) {
  // With a file in the folder's place the entry cannot be written. It is written before the agent,
  // so the failure comes before an agent exists.
  home.write(".config/autostart", "a file where the folder should be");
  auto on = autostart::set_enabled(host(), true);
  ASSERT_FALSE(on);
  EXPECT_EQ(on.error(), "failed to write autostart entry");
  EXPECT_FALSE(agent_exists());
  fs::remove(home.file(".config/autostart"));

  ASSERT_TRUE(autostart::set_enabled(host(), true));
  fs::remove(home.file(kEntry));
  // The inner folder keeps the one at the entry's place from being empty, since an empty folder
  // could be removed like a file.
  fs::create_directories(home.file(kEntry + "/inside"));
  auto off = autostart::set_enabled(host(), false);
  ASSERT_FALSE(off);
  EXPECT_EQ(off.error(), "failed to remove autostart entry");
  EXPECT_TRUE(agent_exists());
}

TEST_F(Autostart, ExistenceFollowsSymbolicLinks) {
  home.write("elsewhere.plist", "anything");
  std::filesystem::create_directories(home.file("Library/LaunchAgents"));
  std::filesystem::create_symlink(home.file("elsewhere.plist"), home.file(kAgent));
  EXPECT_TRUE(*autostart::macos_enabled(host()));

  // The link stays behind and now points to nothing.
  std::filesystem::remove(home.file("elsewhere.plist"));
  EXPECT_FALSE(*autostart::macos_enabled(host())) << "a dangling link is not an agent";
}

// One way for set_enabled to fail, together with the exact text it must report.
struct FailureCase {
  std::string name;
  std::string blocker;  // a file placed here first, relative to the home folder
  // When true, a file is written inside the blocker, which makes the blocker itself a folder with
  // content.
  bool blocker_is_folder;
  bool enabled;
  // std::nullopt stands for a program path that could not be found out.
  std::optional<std::string> executable;
  std::string error;
};

// Runs the steps below one at a time, each in a fresh home.
class AutostartFailures : public Autostart, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(AutostartFailures, FixedTexts) {
  const FailureCase& c = GetParam();
  if (c.blocker_is_folder) {
    home.write(c.blocker + "/inside", "x");
  } else if (!c.blocker.empty()) {
    home.write(c.blocker, "x");
  }
  auto outcome = autostart::set_enabled(host(c.executable), c.enabled);
  ASSERT_FALSE(outcome);
  EXPECT_EQ(outcome.error(), c.error);
}

// A file named Library stops the LaunchAgents folder from being created beneath it. A folder at
// the agent's own path lets that step pass and fails the later write or removal instead.
INSTANTIATE_TEST_SUITE_P(
    Steps, AutostartFailures,
    ::testing::Values(FailureCase{"folder_blocked_by_a_file", "Library", false, true, "/bin/w",
                                  "failed to create LaunchAgents"},
                      FailureCase{"executable_unknown", "", false, true, std::nullopt,
                                  "failed to resolve executable path"},
                      FailureCase{"writing_over_a_folder", kAgent, true, true, "/bin/w",
                                  "failed to write launch agent"},
                      FailureCase{"removing_a_folder", kAgent, true, false, "/bin/w",
                                  "failed to remove launch agent"}),
    [](const auto& info) { return info.param.name; });

// The folder is made before the program path is looked at, and the failure does not undo it.
TEST_F(Autostart, FolderCreatedBeforeAFailureStays) {
  ASSERT_FALSE(autostart::set_enabled(host(std::nullopt), true));
  EXPECT_TRUE(std::filesystem::is_directory(home.file("Library/LaunchAgents")));
}

// The config folder is given here, yet the entry path fails too: without a home neither file is
// handled, and turning off is no exception.
TEST(AutostartWithoutHome, EveryOperationFailsWithMissingHomeDirectory) {
  const autostart::Host homeless{std::nullopt, "/bin/w", "/tmp/config"};
  EXPECT_EQ(autostart::macos_plist_path(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::autostart_entry_path(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::macos_enabled(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::status(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::set_enabled(homeless, true).error(), "missing home directory");
  EXPECT_EQ(autostart::set_enabled(homeless, false).error(), "missing home directory");
}

// Returns the value as JSON, or the error with a prefix. It looks at the settler straight after
// dispatching, so a command that answers later would read as unsettled.
std::string dispatched(testing::FakeApp& app, Json message) {
  auto call = testing::make_request(std::move(message));
  dispatch_command(app, call.request);
  if (auto value = call.settler->resolved()) return json::write_json(*value);
  return "error: " + call.settler->rejected().value_or("unsettled");
}

TEST_F(Autostart, CommandsUseTheHomeFolderAndThisExecutable) {
  testing::FakeApp app;
  EXPECT_EQ(dispatched(app, {{"cmd", "autostart_status"}}), "false");
  EXPECT_EQ(dispatched(app, {{"cmd", "set_autostart"}, {"enabled", true}}), "true");
  EXPECT_EQ(dispatched(app, {{"cmd", "autostart_status"}}), "true");
  // Compared with the path of the running test program, which is what the command has to write.
  EXPECT_EQ(home.read(kAgent), autostart::launch_agent_plist(*platform::executable_path()));
  EXPECT_EQ(home.read(kEntry), autostart::autostart_entry(*platform::executable_path()));
  // A string is refused as a boolean, and the setting stays on, as the next status call shows.
  EXPECT_EQ(dispatched(app, {{"cmd", "set_autostart"}, {"enabled", "yes"}}),
            "error: invalid args `enabled` for command `set_autostart`: "
            "invalid type: string \"yes\", expected a boolean");
  // Takes away the entry alone; the agent still says on, so the status must answer true and write
  // the entry again.
  fs::remove(home.file(kEntry));
  EXPECT_EQ(dispatched(app, {{"cmd", "autostart_status"}}), "true");
  EXPECT_EQ(home.read(kEntry), autostart::autostart_entry(*platform::executable_path()))
      << "the status repairs the entry";
  EXPECT_EQ(dispatched(app, {{"cmd", "set_autostart"}, {"enabled", false}}), "false");
  EXPECT_EQ(dispatched(app, {{"cmd", "autostart_status"}}), "false");
  EXPECT_FALSE(fs::exists(home.file(kEntry)));
}

}  // namespace
}  // namespace warderlyn::shell
