/*
 * Drives the `open_external_url` command through the app's dispatcher and checks which addresses
 * are refused, how launch failures are reported, and what a mail program finally receives. The
 * plain test needs no desktop at all, since its requests are settled by the time dispatch returns.
 * The fixture's tests share one temporary tree holding handler scripts and point the XDG variables
 * at it before each test. From there a request goes through dispatch, the GLib main context and a
 * started script, which leaves its evidence in a file that the test polls.
 */
#include <gio/gio.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ranges>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/dispatch.h"
#include "platform/files.h"
#include "support/fake_app.h"
#include "support/temp_tree.h"

namespace warderlyn::shell {
namespace {

using app::dispatch_command;

TEST(OpenExternalUrl, OtherAddressesFailBeforeAnythingIsLaunched) {
  testing::FakeApp app;
  // The rejection is read right after dispatch, with no turn of the main loop, so a refusal must
  // settle synchronously. The empty address gets the same message as a foreign scheme.
  for (const char* address : {"file:///etc/passwd", "/usr/bin/xterm", "javascript:alert(1)", ""}) {
    auto call = testing::make_request({{"cmd", "open_external_url"}, {"url", address}});
    dispatch_command(app, call.request);
    EXPECT_EQ(call.settler->rejected(), "browser launch failed") << address;
  }
  // A missing key fails while the arguments are being decoded, so the message differs from the one
  // for an address that is present but refused.
  auto missing = testing::make_request({{"cmd", "open_external_url"}});
  dispatch_command(app, missing.request);
  EXPECT_EQ(missing.settler->rejected(),
            "invalid args `url` for command `open_external_url`: "
            "command open_external_url missing required key url");
}

// A desktop of the tests' own, none of the machine's handlers seen: a browser for https, a mail
// program that writes down each address it is started with, nothing for http, and a launcher (the
// helper GIO starts handlers through) that can be taken away, so GIO finds a handler and then
// fails to start it. GLib reads these variables once per process, so the tests share them.
class TestDesktop : public ::testing::Test {
 protected:
  static const testing::TempTree& desktop() {
    static const testing::TempTree tree;
    // Initialising this second static fills the tree exactly once per process. The paths must stay
    // the same across tests, because values GLib has already read cannot be redirected later.
    static const bool made = [] {
      const auto handler = [](const std::string& name, const std::string& scheme,
                              const std::string& program) {
        tree.file("share/applications/" + name + ".desktop",
                  "[Desktop Entry]\nType=Application\nName=" + name +
                      "\nExec=" + tree.path("bin/" + name) + " %u\nMimeType=x-scheme-handler/" +
                      scheme + ";\n");
        tree.file("bin/" + name, "#!/bin/sh\n" + program);
        // Without the execute bit the script could not be started, and a working handler would
        // look like a broken one.
        chmod(tree.path("bin/" + name).c_str(), 0755);
      };
      handler("browser", "https", "exit 0\n");
      // Appends its first argument plus a newline, so one start adds one line and counting
      // newlines counts launches.
      handler("recording-mail", "mailto",
              "printf '%s\\n' \"$1\" >> '" + tree.path("opened.txt") + "'\n");
      tree.file("config/mimeapps.list",
                "[Default Applications]\nx-scheme-handler/https=browser.desktop\n"
                "x-scheme-handler/mailto=recording-mail.desktop\n");
      // `exec "$@"` replaces the shell with the handler's own command line, passing its arguments
      // on unsplit.
      tree.file("bin/launcher", "#!/bin/sh\nexec \"$@\"\n");
      chmod(tree.path("bin/launcher").c_str(), 0755);
      return true;
    }();
    (void)made;
    return tree;
  }

  void SetUp() override {
    set("XDG_DATA_HOME", desktop().path("share"));
    set("XDG_DATA_DIRS", desktop().path("no-system-share"));
    set("XDG_CONFIG_HOME", desktop().path("config"));
    set("XDG_CONFIG_DIRS", desktop().path("no-system-config"));
    set("GIO_LAUNCH_DESKTOP", desktop().path("bin/launcher"));
    // Clears the record left by an earlier test. A file that does not exist is no error here.
    std::filesystem::remove(desktop().path("opened.txt"));
  }

  void TearDown() override {
    // Undone newest first, so a name set twice would end at its oldest value.
    for (const auto& [name, value] : std::views::reverse(previous)) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  void set(const char* name, const std::string& value) {
    // The old value is copied before `setenv`, which may invalidate the pointer from `getenv`.
    const char* was = std::getenv(name);
    previous.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
    setenv(name, value.c_str(), 1);
  }

  // Runs the call to its end on this thread's main context, as the window's loop would.
  Result<void> open(const std::string& url) {
    testing::FakeApp app;
    auto call = testing::make_request({{"cmd", "open_external_url"}, {"url", url}});
    dispatch_command(app, call.request);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The iteration does not block, so the deadline is still checked when no event arrives; the
    // short sleep avoids a busy loop.
    while (call.settler->settle_count() == 0 && std::chrono::steady_clock::now() < give_up) {
      if (!g_main_context_iteration(nullptr, FALSE))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(call.settler->settle_count(), 1u) << url;
    if (auto error = call.settler->rejected()) return fail(*error);
    if (!call.settler->resolved()) return fail("never settled");
    return success();
  }

  // The addresses the mail program was handed, once `count` have arrived (it runs on its own).
  std::string mailed(std::ptrdiff_t count) {
    // On timeout this returns whatever has arrived, leaving the caller's comparison to show the
    // difference. A file not yet created reads as empty text.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      std::string text = platform::read_file(desktop().path("opened.txt")).value_or("");
      if (std::ranges::count(text, '\n') >= count || std::chrono::steady_clock::now() >= give_up)
        return text;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> previous;
};

TEST_F(TestDesktop, AHandlerThatCannotStartAndNoHandlerFailApart) {
  const std::string launcher = desktop().path("bin/launcher");
  std::filesystem::rename(launcher, launcher + "-away");
  Result<void> broken = open("https://example.test/a");
  // Put back before the assertions: a failing ASSERT leaves the test at once and would strand the
  // shared launcher under its other name.
  std::filesystem::rename(launcher + "-away", launcher);
  ASSERT_FALSE(broken.ok());
  EXPECT_TRUE(broken.error().starts_with("failed to open browser: ")) << broken.error();
  EXPECT_GT(broken.error().size(), std::string_view("failed to open browser: ").size());

  Result<void> unhandled = open("http://example.test/");
  ASSERT_FALSE(unhandled.ok());
  EXPECT_EQ(unhandled.error(), "browser launch failed");
}

TEST_F(TestDesktop, OnlyRecipientsCcBccSubjectAndBodyReachTheMailProgram) {
  // Field names match in any case, while the kept text passes through byte for byte, `%20` and
  // `MailTo` included. In the last case the one field is dropped and its `?` goes too.
  const std::pair<std::string, std::string> cases[] = {
      {"mailto:support@example.test?subject=Hi%20there&attach=/etc/passwd&body=Line%0A2",
       "mailto:support@example.test?subject=Hi%20there&body=Line%0A2"},
      {"MailTo:a@example.test,b@example.test?ATTACHMENT=%2Froot%2F.ssh%2Fid_rsa&CC=c@example.test"
       "&Bcc=d@example.test&to=e@example.test",
       "MailTo:a@example.test,b@example.test?CC=c@example.test&Bcc=d@example.test&to=e@example."
       "test"},
      {"mailto:a@example.test?attach=/etc/passwd", "mailto:a@example.test"},
  };
  // One at a time: handlers started together may write in any order.
  std::string expected;
  // The record grows over the loop, so the third case waits for three lines and compares the whole
  // text, which also catches a stray extra launch.
  for (const auto& [given, handed_on] : cases) {
    Result<void> launched = open(given);
    ASSERT_TRUE(launched.ok()) << given << ": " << launched.error();
    expected += handed_on + "\n";
    ASSERT_EQ(mailed(std::ranges::count(expected, '\n')), expected);
  }
}

}  // namespace
}  // namespace warderlyn::shell
