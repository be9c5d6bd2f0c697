#include "shell/external_address.h"

#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dispatch.h"
#include "support/fake_app.h"
#include "support/temp_home.h"

namespace warderlyn::shell {
namespace {

using app::dispatch_command;

TEST(OpenExternalUrl, OnlyWebAndMailAddressesQualify) {
  for (const char* address :
       {"http://example.test/", "https://example.test/a?b=1&c=$(x)", "HTTPS://EXAMPLE.TEST",
        "mailto:support@example.test?subject=a%20b", "MailTo:x@y", "https:"}) {
    EXPECT_TRUE(is_external_address(address)) << address;
  }
  for (const char* address :
       {"", "example.test", "//example.test", "file:///etc/passwd", "/usr/bin/xterm",
        "javascript:alert(1)", "data:text/html,x", "ftp://example.test", "x-scheme:https://a",
        " https://example.test", "https ://example.test", "httpsx://example.test",
        "smb://host/share"}) {
    EXPECT_FALSE(is_external_address(address)) << address;
  }
}

TEST(OpenExternalUrl, OtherAddressesFailBeforeAnythingIsLaunched) {
  testing::FakeApp app;
  for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""}) {
    auto call = testing::make_request({{"cmd", "open_external_url"}, {"url", address}});
    dispatch_command(app, call.request);
    EXPECT_EQ(call.settler->rejected(), "browser launch failed") << address;
  }
  auto missing = testing::make_request({{"cmd", "open_external_url"}});
  dispatch_command(app, missing.request);
  EXPECT_EQ(missing.settler->rejected(),
            "invalid args `url` for command `open_external_url`: "
            "command open_external_url missing required key url");
}

// A desktop whose only https handler exists, but whose launcher (the helper GIO starts handlers
// through) does not: GIO finds the handler and then fails to start it. Nothing handles mailto.
class DesktopWithBrokenBrowser : public ::testing::Test {
 protected:
  void SetUp() override {
    home.write("share/applications/broken-browser.desktop",
               "[Desktop Entry]\nType=Application\nName=Broken Browser\nExec=" +
                   home.file("bin/broken-browser") + " %u\nMimeType=x-scheme-handler/https;\n");
    home.write("config/mimeapps.list",
               "[Default Applications]\nx-scheme-handler/https=broken-browser.desktop\n");
    home.write("bin/broken-browser", "#!/bin/sh\nexit 0\n");
    ASSERT_EQ(chmod(home.file("bin/broken-browser").c_str(), 0755), 0);
    for (const auto& [name, relative] : kFolders) {
      if (const char* value = std::getenv(name)) previous.emplace_back(name, value);
      setenv(name, home.file(relative).c_str(), 1);
    }
  }

  void TearDown() override {
    for (const auto& [name, relative] : kFolders) unsetenv(name);
    for (const auto& [name, value] : previous) setenv(name.c_str(), value.c_str(), 1);
  }

  static constexpr std::pair<const char*, const char*> kFolders[] = {
      {"XDG_DATA_HOME", "share"},
      {"XDG_DATA_DIRS", "no-system-share"},
      {"XDG_CONFIG_HOME", "config"},
      {"XDG_CONFIG_DIRS", "no-system-config"},
      {"GIO_LAUNCH_DESKTOP", "bin/missing-launcher"},
  };
  std::vector<std::pair<std::string, std::string>> previous;

  // Runs the call to its end on this thread's main context, as the window's loop would.
  Result<void> open(const std::string& url) {
    testing::FakeApp app;
    auto call = testing::make_request({{"cmd", "open_external_url"}, {"url", url}});
    dispatch_command(app, call.request);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (call.settler->settle_count() == 0 && std::chrono::steady_clock::now() < give_up) {
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(call.settler->settle_count(), 1u) << url;
    if (auto error = call.settler->rejected()) return fail(*error);
    if (!call.settler->resolved()) return fail("never settled");
    return success();
  }

  testing::TempHome home;
};

TEST_F(DesktopWithBrokenBrowser, AHandlerThatCannotStartAndNoHandlerFailApart) {
  Result<void> broken = open("https://example.test/a");
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().starts_with("failed to open browser: ")) << broken.error();
  EXPECT_GT(broken.error().size(), std::string_view("failed to open browser: ").size());

  Result<void> unhandled = open("mailto:support@example.test");
  ASSERT_FALSE(unhandled.ok());
  EXPECT_EQ(unhandled.error(), "browser launch failed");
}

}  // namespace
}  // namespace warderlyn::shell
