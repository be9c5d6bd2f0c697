#include "shell/autostart.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "app/dispatch.h"
#include "json/write.h"
#include "platform/executable_path.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace warderlyn::shell {
namespace {

using app::dispatch_command;
using testing::TempHome;

const std::string kAgent = "Library/LaunchAgents/com.warderlyn.desktop.plist";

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

class Autostart : public ::testing::Test {
 protected:
  autostart::Host host(
      std::optional<std::string> executable = "/opt/Tom & Jerry <beta>/warderlyn") {
    return {home.path(), std::move(executable)};
  }

  TempHome home;
};

TEST_F(Autostart, AgentFileIsTheTemplateByteForByte) {
  auto on = autostart::set_enabled(host(), true);
  ASSERT_TRUE(on) << on.error();
  EXPECT_TRUE(*on);
  EXPECT_EQ(home.read(kAgent), expected_agent("/opt/Tom &amp; Jerry &lt;beta&gt;/warderlyn"));
}

TEST_F(Autostart, BytesThatAreNotUtf8BecomeReplacementCharacters) {
  ASSERT_TRUE(autostart::set_enabled(host("/opt/caf\xE9/\xE2\x82/w\xC3\xA9"), true));
  EXPECT_EQ(home.read(kAgent), expected_agent("/opt/caf\xEF\xBF\xBD/\xEF\xBF\xBD/w\xC3\xA9"));
}

TEST_F(Autostart, OnAndOffRoundTrip) {
  EXPECT_FALSE(*autostart::macos_enabled(host()));
  EXPECT_FALSE(*autostart::set_enabled(host(), false)) << "off without a file is no error";

  EXPECT_TRUE(*autostart::set_enabled(host(), true));
  EXPECT_TRUE(*autostart::set_enabled(host("/usr/bin/warderlyn"), true)) << "rewritten";
  EXPECT_EQ(home.read(kAgent), expected_agent("/usr/bin/warderlyn"));
  EXPECT_TRUE(*autostart::macos_enabled(host()));

  EXPECT_FALSE(*autostart::set_enabled(host(), false));
  EXPECT_FALSE(std::filesystem::exists(home.file(kAgent)));
  EXPECT_FALSE(*autostart::macos_enabled(host()));
}

TEST_F(Autostart, ExistenceFollowsSymbolicLinks) {
  home.write("elsewhere.plist", "anything");
  std::filesystem::create_directories(home.file("Library/LaunchAgents"));
  std::filesystem::create_symlink(home.file("elsewhere.plist"), home.file(kAgent));
  EXPECT_TRUE(*autostart::macos_enabled(host()));

  std::filesystem::remove(home.file("elsewhere.plist"));
  EXPECT_FALSE(*autostart::macos_enabled(host())) << "a dangling link is not an agent";
}

struct FailureCase {
  std::string name;
  std::string blocker;  // a file placed here first, relative to the home folder
  bool blocker_is_folder;
  bool enabled;
  std::optional<std::string> executable;
  std::string error;
};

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

TEST_F(Autostart, FolderCreatedBeforeAFailureStays) {
  ASSERT_FALSE(autostart::set_enabled(host(std::nullopt), true));
  EXPECT_TRUE(std::filesystem::is_directory(home.file("Library/LaunchAgents")));
}

TEST(AutostartWithoutHome, EveryOperationFailsWithMissingHomeDirectory) {
  const autostart::Host homeless{std::nullopt, "/bin/w"};
  EXPECT_EQ(autostart::macos_plist_path(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::macos_enabled(homeless).error(), "missing home directory");
  EXPECT_EQ(autostart::set_enabled(homeless, true).error(), "missing home directory");
  EXPECT_EQ(autostart::set_enabled(homeless, false).error(), "missing home directory");
}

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
  EXPECT_EQ(home.read(kAgent), autostart::launch_agent_plist(*platform::executable_path()));
  EXPECT_EQ(dispatched(app, {{"cmd", "set_autostart"}, {"enabled", "yes"}}),
            "error: invalid args `enabled` for command `set_autostart`: "
            "invalid type: string \"yes\", expected a boolean");
  EXPECT_EQ(dispatched(app, {{"cmd", "set_autostart"}, {"enabled", false}}), "false");
  EXPECT_EQ(dispatched(app, {{"cmd", "autostart_status"}}), "false");
}

}  // namespace
}  // namespace warderlyn::shell
