// Names and paths inside the statements handed to osascript and pkill stay plain text: the
// statements are run by the osascript stand-in, which parses AppleScript strings and runs shell
// commands with /bin/sh as the real one does, so a quoting fault would run the canary.

#include "installer/applescript.h"

#include <gtest/gtest.h>

#include <regex.h>
#include <filesystem>
#include <string>

#include "installer/installer_fixture.h"
#include "installer/tool_runs.h"
#include "json/parse.h"

namespace warderlyn::installer {
namespace {

namespace fs = std::filesystem;

TEST(AppleScriptQuoting, EscapesAndShellWords) {
  const std::pair<std::string, std::string> escapes[] = {
      {R"(plain)", R"(plain)"},
      {R"(a"b)", R"(a\"b)"},
      {R"(a\b)", R"(a\\b)"},
      {R"(\")", R"(\\\")"},
  };
  for (const auto& [text, escaped] : escapes) EXPECT_EQ(applescript_escape(text), escaped) << text;
  EXPECT_EQ(shell_single_quoted("it's"), R"('it'\''s')");
  EXPECT_EQ(
      administrator_removal_statement("/A/it's \"x\".app"),
      R"(do shell script "/bin/rm -rf -- '/A/it'\\''s \"x\".app'" with administrator privileges)");
}

// Hostile names: each would run `touch <canary>` if a quote let it out.
std::vector<std::string> hostile_names(const std::string& canary) {
  return {"it's'; touch " + canary + "; echo '",
          "q\" & (do shell script \"touch " + canary + "\") & \"",
          "back\\\\'\"; touch " + canary + " #", "$(touch " + canary + ") `touch " + canary + "`"};
}

class AppleScriptCanary : public testing::InstallerTest {};

TEST_F(AppleScriptCanary, TheAdministratorRemovalRemovesExactlyThatPath) {
  const std::string canary = path("canary");
  for (const std::string& name : hostile_names(canary)) {
    const std::string victim = path("victims/" + name + ".app");
    tree.file("victims/" + name + ".app/Contents/Info.plist", "<plist/>");
    tree.file("victims/keep", "x");
    auto ran = run_tool("osascript", {"-e", administrator_removal_statement(victim)});
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_TRUE(ran->succeeded()) << name << ": " << ran->standard_error;
    EXPECT_FALSE(fs::exists(victim)) << name;
    EXPECT_TRUE(fs::exists(path("victims/keep"))) << name;
    EXPECT_FALSE(fs::exists(canary)) << name;
  }
}

TEST_F(AppleScriptCanary, LoginItemNamesAndPathsArriveUnchanged) {
  const std::string canary = path("canary");
  for (const std::string& name : hostile_names(canary)) {
    const std::string app = "/Apps/" + name + ".app";
    auto made = run_tool("osascript", {"-e", login_item_registration_script(name, app)});
    ASSERT_TRUE(made && made->succeeded()) << name << ": " << (made ? made->standard_error : "");
    auto asked = run_tool("osascript", {"-e", login_item_query_statement(name)});
    ASSERT_TRUE(asked && asked->succeeded()) << name;
    EXPECT_EQ(asked->standard_output, name + "\n");
    EXPECT_FALSE(fs::exists(canary)) << name;
    // The quit statement reaches the stand-in as one well-formed statement too.
    auto quit = run_tool("osascript", {"-e", quit_application_statement(name)});
    EXPECT_TRUE(quit && quit->succeeded()) << name;
  }
  Json items = Json::parse(*read_state("login-items.json"));
  ASSERT_EQ(items.size(), hostile_names(canary).size());
  EXPECT_EQ(items[1]["name"], hostile_names(canary)[1]);
  EXPECT_EQ(items[1]["path"], "/Apps/" + hostile_names(canary)[1] + ".app");
}

// Read as pkill reads it: a POSIX extended expression, through the C library.
bool matches(const std::string& pattern, const std::string& line) {
  regex_t compiled;
  EXPECT_EQ(regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB), 0) << pattern;
  const bool found = regexec(&compiled, line.c_str(), 0, nullptr, 0) == 0;
  regfree(&compiled);
  return found;
}

TEST(CommandLinePattern, MatchesOnlyCommandLinesStartingWithThePrefix) {
  const std::string prefix = "/Apps/W.a+p (1)[x]{2}|$^/Contents/MacOS/";
  const std::string pattern = command_line_prefix_pattern(prefix);
  EXPECT_TRUE(matches(pattern, prefix + "warderlyn --check-updates"));
  EXPECT_FALSE(matches(pattern, "/Apps/WXa+p (1)[x]{2}|$^/Contents/MacOS/warderlyn"));
  EXPECT_FALSE(matches(pattern, "/bin/sh " + prefix + "warderlyn"));
  EXPECT_FALSE(matches(pattern, "/Apps/W.aap (1)x{2}|$^/Contents/MacOS/warderlyn"));
}

}  // namespace
}  // namespace warderlyn::installer
