// The wizard's choice handed to the installed program: saved by the installer, taken once (at the
// program's start, or when a running program hears it was saved), and refused in any shape that
// is not a profile.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/dispatch.h"
#include "installer/installer_fixture.h"
#include "platform/files.h"
#include "support/fake_app.h"
#include "support/recorded_agent_calls.h"

namespace warderlyn::installer {
namespace {

class SetupProfile : public testing::InstallerTest {
 protected:
  // Where a saved choice lies under the test's home folder. The tests look at this path directly,
  // because whether the file is still there is part of what they check.
  std::string profile_file() const {
    return path("home/Library/Application Support/com.warderlyn.desktop/setup-profile.json");
  }
};

TEST_F(SetupProfile, TheSavedChoiceReachesOneStartOnly) {
  value_of("installer_save_setup_profile",
           R"({"profile":{"businessModules":["vpn_core","privacy_guard"],"secureCore":true}})");
  EXPECT_EQ(value_of("take_setup_profile"),
            Json::parse(R"({"businessModules":["vpn_core","privacy_guard"],"secureCore":true})"));
  // Taking the profile consumes it: the first call removed the file, so a second one finds null
  // and the same choice is not applied twice.
  EXPECT_TRUE(value_of("take_setup_profile").is_null());
  EXPECT_FALSE(std::filesystem::exists(profile_file()));
}

TEST_F(SetupProfile, ARunningProgramHearsOfEachSave) {
  testing::FakeApp app;
  app.manage<AppState>(state);
  auto watch = testing::make_request(testing::invoke_message("watch_setup_profile"));
  app::dispatch_command(app, watch.request);
  ASSERT_TRUE(watch.settler->resolved());
  // The folder is made for the watch: a missing one is only polled for.
  EXPECT_TRUE(std::filesystem::is_directory(std::filesystem::path(profile_file()).parent_path()));
  // The file is put only after the watch request has resolved, so the single event counted below
  // belongs to this one write.
  ASSERT_TRUE(app.put_file(profile_file()));
  ASSERT_EQ(app.emitted().size(), 1u);
  EXPECT_EQ(app.emitted()[0].event, "setup-profile-saved");
}

TEST_F(SetupProfile, ASecondSaveReplacesTheFirst) {
  value_of("installer_save_setup_profile", R"({"profile":{"autoReroute":true}})");
  value_of("installer_save_setup_profile", R"({"profile":{"autoReroute":false}})");
  EXPECT_EQ(value_of("take_setup_profile"), Json::parse(R"({"autoReroute":false})"));
}

TEST_F(SetupProfile, OnlyAnObjectIsSaved) {
  // An array, a string and a missing profile: each must end in an error text, and none may leave a
  // file for a later start.
  for (const char* arguments : {R"({"profile":[1]})", R"({"profile":"x"})", R"({})"}) {
    SCOPED_TRACE(arguments);
    EXPECT_FALSE(error_of("installer_save_setup_profile", arguments).empty());
  }
  EXPECT_FALSE(std::filesystem::exists(profile_file()));
}

TEST_F(SetupProfile, AFileThatIsNoProfileIsTakenAwayUnused) {
  // No save has run here, so the folder has to be made before the contents are written straight to
  // disk, past the checks of the save command.
  std::filesystem::create_directories(std::filesystem::path(profile_file()).parent_path());
  for (const char* content : {"not json", "[1,2]", "{\"cut\":"}) {
    SCOPED_TRACE(content);
    ASSERT_TRUE(platform::write_file(profile_file(), content));
    EXPECT_TRUE(value_of("take_setup_profile").is_null());
    EXPECT_FALSE(std::filesystem::exists(profile_file()));
  }
}

TEST_F(SetupProfile, AProfileThatCannotBeRemovedIsNotApplied) {
  value_of("installer_save_setup_profile", R"({"profile":{"secureCore":true}})");
  if (!testing::make_immutable(profile_file(), true)) GTEST_SKIP() << "no immutable files here";
  // A profile handed out while its file stays behind would be handed out again at the next take,
  // so a failed removal must answer null.
  EXPECT_TRUE(value_of("take_setup_profile").is_null());
  // An immutable file cannot be deleted, so the flag is lifted before the test ends.
  testing::make_immutable(profile_file(), false);
}

}  // namespace
}  // namespace warderlyn::installer
