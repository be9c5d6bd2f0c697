// Applying: which payload is used, when nothing is copied, how the target is replaced, and how
// the installed program is started.

#include <signal.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include "installer/installer_fixture.h"
#include "installer/tool_runs.h"
#include "platform/files.h"

namespace warderlyn::installer {
namespace {

namespace fs = std::filesystem;
using testing::BundleOptions;

class ApplyCommands : public testing::InstallerTest {
 protected:
  // Reads the copy on disk by its marker, so a reply that claims an install or update is checked
  // against what is really at the target.
  std::optional<std::string> installed_marker() const {
    return platform::read_file(target() + "/Contents/Resources/marker");
  }
  std::optional<std::string> launched_with() const { return started_by(target()); }
  // Entries beside the target other than the target itself (a staging copy left behind).
  std::vector<std::string> beside_target() const {
    // The iterator throws when the Applications folder does not exist, so call this after
    // something has been installed there.
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(path("home/Applications"))) {
      if (entry.path() != target()) found.push_back(entry.path().filename());
    }
    return found;
  }
  // The variable is set just while the payload is prepared and then removed. A later apply
  // therefore has to use what the state holds, not find the same bundle again through the
  // variable.
  void stage(const std::string& payload) {
    set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", payload);
    value_of("installer_prepare_payload", R"({"request":{}})");
    set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);
  }
  // Waits for the started program's marker; the program runs detached from `open`.
  std::optional<std::string> wait_for_launch() const {
    // Gives up after 400 waits of 25 ms, about ten seconds. The marker is left in place, so a test
    // that starts the program twice must remove it in between or it reads the first start again.
    for (int i = 0; i < 400; ++i) {
      if (auto started = launched_with()) return started;
      usleep(25000);
    }
    return std::nullopt;
  }
};

// A case with `copied` false needs an installed version, since the old marker is then expected at
// the target. An empty string in `launch_arguments` means started without arguments, which differs
// from none.
struct ApplyCase {
  std::string name;
  std::optional<std::string> installed_version;  // none: nothing installed
  std::optional<std::string> payload_version;    // none: no payload at all
  std::string request;
  std::string action;
  bool copied;
  std::optional<std::string> launch_arguments;  // none: not started
};

// GoogleTest finds this through the type's namespace and prints the case's name in place of its
// raw bytes.
void PrintTo(const ApplyCase& c, std::ostream* out) { *out << c.name; }

class ApplyTable : public ApplyCommands, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyTable, ActionCopyAndLaunchFollowModeAndVersions) {
  const ApplyCase& c = GetParam();
  if (c.installed_version) {
    make_bundle("home/Applications/Warderlyn.app",
                {.version = *c.installed_version, .marker = "old"});
  }
  if (c.payload_version) {
    // Without a payload version nothing is staged and no variable names a bundle, so the apply has
    // just the existing app to turn to.
    stage(make_bundle("payload/Warderlyn.app", {.version = *c.payload_version, .marker = "new"}));
  }

  Json applied = value_of("installer_apply_and_launch", c.request);
  // The two flags must follow from the action; for "launched_existing" both are false.
  EXPECT_EQ(applied["action"], c.action);
  EXPECT_EQ(applied["installed"], c.action == "installed");
  EXPECT_EQ(applied["updated"], c.action == "updated");
  EXPECT_EQ(installed_marker(), c.copied ? "new" : "old");
  if (c.launch_arguments) {
    // The bundle's program prints its arguments and a line end, so a start without arguments
    // leaves "\n" and not an empty file.
    EXPECT_EQ(wait_for_launch(), *c.launch_arguments + "\n");
  } else {
    // The recorded calls show at once that nothing was opened; waiting for a marker that never
    // comes would take the full ten seconds.
    EXPECT_EQ(tool_calls("open").size(), 0u);
  }
  EXPECT_TRUE(beside_target().empty());
  EXPECT_FALSE(state->prepared_payload.snapshot().value()) << "the payload is used up";
}

// In update mode " 2.0.1\t" is trimmed and equals "2.0.1", so nothing is copied, while "2.0" and
// "2.0.0" differ as text and cause a copy. Without a mode even an equal version is copied. The
// update flag is passed in update mode and also when the existing app is opened for want of a
// payload; a plain install over an old copy starts with no arguments.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyTable,
    ::testing::Values(
        ApplyCase{"update_to_the_same_version_copies_nothing", "2.0.1", " 2.0.1\t",
                  R"({"request":{"mode":"update"}})", "launched_existing", false,
                  "--check-updates"},
        ApplyCase{"versions_compare_as_text", "2.0", "2.0.0", R"({"request":{"mode":"update"}})",
                  "updated", true, "--check-updates"},
        ApplyCase{"install_over_the_same_version_copies", "2.0.1", "2.0.1", R"({"request":{}})",
                  "updated", true, ""},
        ApplyCase{"update_while_nothing_is_installed", std::nullopt, "1.0.0",
                  R"({"request":{"mode":"update"}})", "installed", true, "--check-updates"},
        ApplyCase{"no_payload_opens_the_existing_app", "1.0.0", std::nullopt, R"({"request":{}})",
                  "launched_existing", false, "--check-updates"},
        ApplyCase{"launch_false_opens_nothing", std::nullopt, "1.0.0",
                  R"({"request":{"launch":false}})", "installed", true, std::nullopt}),
    [](const auto& info) { return info.param.name; });

TEST_F(ApplyCommands, DetailsNameTheSourceAndLaunchedFollowsTheRequest) {
  const std::string payload = make_bundle("payload/Warderlyn.app");
  stage(payload);
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");
  Json installed = value_of("installer_apply_and_launch", R"({"request":{}})");
  EXPECT_EQ(installed["detail"],
            "Installed Warderlyn to " + target() + " using local payload " + payload + ".");
  EXPECT_EQ(installed["launched"], true) << "skipping the open still reports the launch flag";
  EXPECT_TRUE(tool_calls("open").empty());

  stage(payload);
  // This is the request by position, with null in the first field. Both bundles are version 1.0.0,
  // so "Updated" comes from a target being present and not from a newer version.
  EXPECT_EQ(value_of("installer_apply_and_launch", R"({"request":[null,false]})")["detail"],
            "Updated existing installation using local payload " + payload + ".");
  set("WARDERLYN_INSTALLER_SKIP_OPEN", std::nullopt);
  // The apply before this one used up the staged payload, and no variable names another.
  EXPECT_EQ(value_of("installer_apply_and_launch", R"({"request":{"launch":false}})")["detail"],
            "No bundled payload detected. Existing app is available.");

  // Just the exact text "1" skips the open. Neither "true" nor a padded " 1" does, so each round
  // must record one call.
  for (const char* skip : {"true", " 1"}) {
    set("WARDERLYN_INSTALLER_SKIP_OPEN", skip);
    clear_tool_calls();
    value_of("installer_launch_target_app");
    EXPECT_EQ(tool_calls("open").size(), 1u) << skip;
  }
}

TEST_F(ApplyCommands, AStagedPayloadThatVanishedIsDroppedAndResolvedAfresh) {
  stage(make_bundle("gone/Warderlyn.app", {.marker = "gone"}));
  fs::remove_all(path("gone"));
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");
  EXPECT_EQ(error_of("installer_apply_and_launch", R"({"request":{}})"),
            "Warderlyn.app payload not found next to installer, and no existing installation is "
            "present.");
  // The stale entry is dropped even though the apply failed, so a later call does not trip over
  // the same missing folder.
  EXPECT_FALSE(state->prepared_payload.snapshot().value());

  // Staging removes the payload variable, so the fresh bundle has to be named after it. The first
  // apply left no target, which is why the action is "installed".
  stage(make_bundle("gone/Warderlyn.app", {.marker = "gone"}));
  fs::remove_all(path("gone"));
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH",
      make_bundle("fresh/Warderlyn.app", {.marker = "fresh"}));
  EXPECT_EQ(value_of("installer_apply_and_launch", R"({"request":{}})")["action"], "installed");
  EXPECT_EQ(installed_marker(), "fresh");
}

TEST_F(ApplyCommands, AFailedOpenKeepsTheCopyAndTheStagedPayload) {
  stage(make_bundle("payload/Warderlyn.app", {.marker = "new"}));
  fail_tool("open.bundle", "LSOpenURLsWithRole() failed with error -10810.");
  EXPECT_EQ(error_of("installer_apply_and_launch", R"({"request":{}})"),
            "failed to launch target app");
  // The copy is finished before the launch, and a failed launch does not undo it. The payload
  // stays staged too, whereas a successful apply uses it up.
  EXPECT_EQ(installed_marker(), "new");
  EXPECT_TRUE(state->prepared_payload.snapshot().value());
}

TEST_F(ApplyCommands, LaunchingNeedsAnInstallationAndPassesTheFlagOnlyWhenAsked) {
  EXPECT_EQ(error_of("installer_launch_target_app"),
            "Warderlyn.app is not installed in /Applications");
  make_bundle("home/Applications/Warderlyn.app");
  // A null flag counts as not asked for, so the program starts with no arguments.
  value_of("installer_launch_target_app", R"({"checkForUpdates":null})");
  EXPECT_EQ(wait_for_launch(), "\n");
  // Removes the first start's marker; otherwise the next wait would return its "\n" immediately.
  // The marker is named after the folder that holds the bundle.
  std::remove((path("state/started-Applications")).c_str());
  value_of("installer_launch_target_app", R"({"checkForUpdates":true})");
  EXPECT_EQ(wait_for_launch(), "--check-updates\n");
  ASSERT_EQ(tool_calls("open").size(), 2u);
  EXPECT_EQ(tool_calls("open")[1].arguments,
            (std::vector<std::string>{target(), "--args", "--check-updates"}));
}

TEST_F(ApplyCommands, AnAppThatRunsIsBroughtForwardInsteadOfStartedTwice) {
  make_bundle("home/Applications/Warderlyn.app");
  // A program that stays until it is ended, started as `open` starts the app.
  fs::copy_file("/bin/sleep", target() + "/Contents/MacOS/warderlyn",
                fs::copy_options::overwrite_existing);
  for (int round = 0; round < 2; ++round) {
    // The argument reaches the copied sleep program as 300 seconds, long enough to be still
    // running when the second round opens it.
    auto opened = run_tool("open", {target(), "--args", "300"});
    ASSERT_TRUE(opened && opened->succeeded());
  }
  ASSERT_EQ(tool_calls("open").size(), 2u);
  std::istringstream launches(read_state("launches.log").value_or(""));
  int started = 0;
  // Counts one line for each start and ends that process, so the sleeper does not outlive the
  // test. Two opens were recorded, yet just one may have started a program.
  for (std::string line; std::getline(launches, line); ++started) {
    kill(Json::parse(line)["pid"].get<pid_t>(), SIGKILL);
  }
  EXPECT_EQ(started, 1);
}

TEST_F(ApplyCommands, TheOldTargetIsReplacedWholeNeverMerged) {
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");
  // A file only the old bundle has must not survive; a plain file at the target goes as one entry.
  make_bundle("home/Applications/Warderlyn.app", {.marker = "old"});
  tree.file("home/Applications/Warderlyn.app/Contents/Resources/old-only", "x");
  stage(make_bundle("payload/Warderlyn.app", {.marker = "new"}));
  value_of("installer_apply_and_launch", R"({"request":{}})");
  EXPECT_FALSE(fs::exists(target() + "/Contents/Resources/old-only"));

  fs::remove_all(target());
  // A plain file has no bundle inside and no version to read, yet it occupies the target, so
  // replacing it is reported as "updated".
  tree.file("home/Applications/Warderlyn.app", "a plain file");
  stage(make_bundle("payload/Warderlyn.app", {.marker = "new"}));
  EXPECT_EQ(value_of("installer_apply_and_launch", R"({"request":{}})")["action"], "updated");
  EXPECT_EQ(installed_marker(), "new");
  EXPECT_TRUE(beside_target().empty());
}

TEST_F(ApplyCommands, AFailedStagingCopyLeavesTheOldTargetAlone) {
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");
  make_bundle("home/Applications/Warderlyn.app", {.marker = "old"});
  stage(make_bundle("payload/Warderlyn.app", {.marker = "new"}));
  // The copy fails while the payload is being staged, before the old target is touched, so the old
  // marker must still be readable.
  fail_tool("ditto.copy", "ditto: No space left on device");
  EXPECT_EQ(error_of("installer_apply_and_launch", R"({"request":{}})"),
            "failed to stage application payload");
  EXPECT_EQ(installed_marker(), "old");
}

TEST_F(ApplyCommands, AnOldTargetThatCannotBeRemovedFailsTheApply) {
  set("WARDERLYN_INSTALLER_SKIP_OPEN", "1");
  make_bundle("home/Applications/Warderlyn.app", {.marker = "old"});
  const std::string pinned = target() + "/Contents/Resources/marker";
  if (!testing::make_immutable(pinned, true))
    GTEST_SKIP() << "no immutable files on this file system";
  stage(make_bundle("payload/Warderlyn.app", {.marker = "new"}));

  // The administrator retry runs and cannot remove it either; a refused prompt ends the same.
  for (const char* prompt : {"", "User canceled."}) {
    // The first round lets the administrator command run and fail on the immutable file; the
    // second makes the prompt itself fail. Both use the one payload staged above, which a failed
    // apply leaves in place.
    if (*prompt) fail_tool("osascript.shell", prompt);
    clear_tool_calls();
    EXPECT_EQ(error_of("installer_apply_and_launch", R"({"request":{}})"),
              "failed to remove " + target());
    EXPECT_EQ(installed_marker(), "old");
    EXPECT_EQ(tool_calls("osascript").size(), 2u) << "the quit, then the administrator retry";
  }
  // The flag has to go first: while it is set, the temporary tree cannot be deleted either.
  testing::make_immutable(pinned, false);
  for (const std::string& left : beside_target()) fs::remove_all(path("home/Applications/" + left));
}

}  // namespace
}  // namespace warderlyn::installer
