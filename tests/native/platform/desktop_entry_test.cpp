// Exec values as desktops read them: each path is put into an entry, the entry is started through
// GLib's own desktop entry launcher (in a process of its own, as a session starts it), and the
// program that ran reports the path it was started as.

#include "platform/desktop_entry.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/process.h"
#include "support/temp_tree.h"

namespace warderlyn::platform::desktop_entry {
namespace {

using testing::TempTree;

// Starts the entry's program and answers the path it ran as ($0), or why it did not run.
std::string started_as(const std::string& exec, TempTree& tree) {
  const std::string entry = tree.path("probe.desktop");
  tree.file("probe.desktop", "[Desktop Entry]\nType=Application\nName=Probe\nExec=" + exec + "\n");
  const std::string marker = tree.path("started-as");
  std::filesystem::remove(marker);
  setenv("MARKER", marker.c_str(), 1);
  auto launch = run_process({"gio", {"launch", entry}});
  unsetenv("MARKER");
  if (!launch) return "gio did not run: " + launch.error();
  if (!launch->succeeded()) return "the launcher refused the entry: " + launch->standard_error;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto written = read_file(marker); written && written->ends_with('\x1e')) {
      return written->substr(0, written->size() - 1);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return "the program never ran";
}

TEST(DesktopEntryExec, DesktopsStartExactlyTheProgramPath) {
  TempTree tree;
  const std::vector<std::string> names = {
      "plain-name",
      "with spaces",
      "Tom & Jerry's \"beta\" <1>",
      "dollar $HOME and `uname` and $(id)",
      "back\\slash \\\\ and \\n",
      "tilde ~ hash # semicolon ; pipe | star * question ?",
      "line\nfeed and\ttab and\rreturn",
      "caf\xC3\xA9 \xE2\x82\xAC",
  };
  for (const std::string& name : names) {
    const std::string program = tree.path(name + "/program");
    tree.file(name + "/program", "#!/bin/sh\nprintf '%s\\036' \"$0\" > \"$MARKER\"\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::string exec = exec_value(program);
    EXPECT_EQ(exec.find_first_of("\n\r"), std::string::npos) << name << ": one line";
    EXPECT_EQ(started_as(exec, tree), program) << name << " as " << exec;
  }
}

// A path with "%" is written as the format asks ("%%"), but GLib's launcher looks the program up
// before it expands field codes and so refuses such an entry: it is checked as text only.
TEST(DesktopEntryExec, APathWithoutReservedCharactersStaysBare) {
  EXPECT_EQ(exec_value("/opt/warderlyn/bin/warderlyn"), "/opt/warderlyn/bin/warderlyn");
  EXPECT_EQ(exec_value("/opt/50%/warderlyn"), "/opt/50%%/warderlyn");
  EXPECT_EQ(exec_value("/opt/a b/w"), "\"/opt/a b/w\"");
  EXPECT_EQ(exec_value("/opt/$x/w"), "\"/opt/\\\\$x/w\"") << "escaped in quotes, then as a string";
}

TEST(DesktopEntryStrings, EscapesWhatWouldEndTheLine) {
  EXPECT_EQ(string_value("a\\b\nc\td\re f"), "a\\\\b\\nc\\td\\re f");
}

TEST(AutostartPath, IsTheIdInTheAutostartFolder) {
  EXPECT_EQ(autostart_path("/home/u/.config", "com.example.app"),
            "/home/u/.config/autostart/com.example.app.desktop");
  EXPECT_EQ(autostart_path("/cfg/", "x"), "/cfg/autostart/x.desktop");
}

}  // namespace
}  // namespace warderlyn::platform::desktop_entry
