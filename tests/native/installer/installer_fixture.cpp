#include "installer/installer_fixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "json/parse.h"
#include "json/write.h"
#include "platform/files.h"
#include "support/recorded_agent_calls.h"

namespace warderlyn::testing {

ScopedVariable::ScopedVariable(std::string name, std::optional<std::string> value)
    : name_(std::move(name)) {
  // The old value is copied into a string before the change, because the pointer from getenv may
  // not survive setenv. A variable that was unset stays distinct from one that was empty.
  if (const char* previous = std::getenv(name_.c_str())) previous_ = previous;
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

ScopedVariable::~ScopedVariable() {
  // A variable that did not exist is removed again, not left behind as an empty one.
  if (previous_) {
    setenv(name_.c_str(), previous_->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

bool make_immutable(const std::string& file, bool immutable) {
  int fd = open(file.c_str(), O_RDONLY);
  if (fd < 0) return false;
  // The ioctl replaces the whole set of flags, so the present ones are read first and just the
  // immutable bit is changed. If reading fails, nothing is written.
  int flags = 0;
  bool changed = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
  if (changed) {
    flags = immutable ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    changed = ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
  }
  close(fd);
  return changed;
}

// Members are built before this body runs, `state` among them, so the variables set here reach the
// commands called later but not the making of the state.
InstallerTest::InstallerTest() {
  tree.folder("home");
  tree.folder("state");
  set("HOME", tree.path("home"));
  set("XDG_CONFIG_HOME", std::nullopt);  // the configuration folder is the home's own
  set("WARDERLYN_TOOLS_DIR", WARDERLYN_TEST_TOOLS_DIR);
  set("WARDERLYN_TOOLS_STATE_DIR", tree.path("state"));
  set("WARDERLYN_INSTALLER_TARGET_APP_PATH", std::nullopt);
  set("WARDERLYN_INSTALLER_PAYLOAD_APP_PATH", std::nullopt);
  set("WARDERLYN_INSTALLER_PAYLOAD_URL", "");
  set("WARDERLYN_INSTALLER_SKIP_OPEN", std::nullopt);
  set("TMPDIR", tree.path("tmp"));
  tree.folder("tmp");
}

void InstallerTest::set(const std::string& name, std::optional<std::string> value) {
  variables_.push_back(std::make_unique<ScopedVariable>(name, std::move(value)));
}

std::string InstallerTest::make_bundle(const std::string& relative, BundleOptions options) const {
  const std::string bundle = tree.path(relative);
  std::string plist =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "  <key>CFBundleExecutable</key>\n  <string>warderlyn</string>\n";
  // Without a version the key is left out altogether. A given version goes in as it is, so blanks
  // around it, as in " 2.0.1\t", reach the code that reads the list.
  if (options.version) {
    plist +=
        "  <key>CFBundleShortVersionString</key>\n  <string>" + *options.version + "</string>\n";
  }
  plist += "</dict>\n</plist>\n";
  tree.file(relative + "/Contents/Info.plist", plist);
  // The bundle's name decides where the marker of its start goes. It is written beside and then
  // renamed, so a test waiting for it never reads it half written.
  tree.file(relative + "/Contents/MacOS/warderlyn",
            "#!/bin/sh\nmarker=\"$WARDERLYN_TOOLS_STATE_DIR/started-$(basename "
            "\"$(dirname \"$(dirname \"$(dirname \"$(dirname \"$0\")\")\")\")\")\"\n"
            "printf '%s\\n' \"$*\" > \"$marker.$$\" && mv \"$marker.$$\" \"$marker\"\n");
  // The program was written as an ordinary file and needs the execute bit before it can be
  // started.
  chmod((bundle + "/Contents/MacOS/warderlyn").c_str(), 0755);
  if (options.components) {
    for (const char* component : {"Contents/Library/LoginItems/WarderlynLoginHelper.app",
                                  "Contents/PlugIns/WarderlynTunnelExtension.appex",
                                  "Contents/PlugIns/WarderlynFilterDataProvider.appex",
                                  "Contents/PlugIns/WarderlynFilterControlProvider.appex"}) {
      tree.file(relative + "/" + component + "/Contents/Info.plist", "<plist/>");
    }
  }
  if (!options.marker.empty()) tree.file(relative + "/Contents/Resources/marker", options.marker);
  return bundle;
}

std::optional<std::string> InstallerTest::started_by(const std::string& bundle) const {
  // Must match the name the bundle's script works out. For ".../home/Applications/Warderlyn.app"
  // the folder is ".../home/Applications", giving "started-Applications". The path must not end in
  // a slash, and bundles whose folders share a last name also share a marker.
  const std::string folder = bundle.substr(0, bundle.rfind('/'));
  return platform::read_file(tree.path("state/started-" + folder.substr(folder.rfind('/') + 1)));
}

InvokeOutcome InstallerTest::call(const std::string& command, const std::string& arguments) {
  return invoke_command(state, invoke_message(command, arguments));
}

// An unexpected failure is recorded with the command's error, but the test goes on with a null
// value.
Json InstallerTest::value_of(const std::string& command, const std::string& arguments) {
  InvokeOutcome outcome = call(command, arguments);
  EXPECT_TRUE(outcome.value) << command << " failed: " << outcome.error.value_or("");
  return outcome.value.value_or(Json());
}

// The reverse of value_of: a success fails the test and shows the value, and the caller gets an
// empty text.
std::string InstallerTest::error_of(const std::string& command, const std::string& arguments) {
  InvokeOutcome outcome = call(command, arguments);
  EXPECT_TRUE(outcome.error) << command << " succeeded: "
                             << (outcome.value ? json::write_json(*outcome.value) : "");
  return outcome.error.value_or("");
}

std::vector<InstallerTest::ToolCall> InstallerTest::tool_calls() const {
  std::vector<ToolCall> calls;
  // Each line is one JSON object. Without a log file the stream reads nothing, so the list is
  // empty, as it is after the log was cleared.
  std::ifstream in(tree.path("state/calls.log"));
  for (std::string line; std::getline(in, line);) {
    Json entry = Json::parse(line);
    calls.push_back(
        {entry["tool"].get<std::string>(), entry["arguments"].get<std::vector<std::string>>()});
  }
  return calls;
}

std::vector<InstallerTest::ToolCall> InstallerTest::tool_calls(const std::string& tool) const {
  std::vector<ToolCall> matching;
  // Calls the overload without arguments, which returns a fresh list, so its entries can be moved
  // out.
  for (ToolCall& call : tool_calls()) {
    if (call.tool == tool) matching.push_back(std::move(call));
  }
  return matching;
}

void InstallerTest::clear_tool_calls() const { std::remove(tree.path("state/calls.log").c_str()); }

// Nothing here removes the file again, so the named call keeps failing for the rest of the test.
// An empty message still creates it.
void InstallerTest::fail_tool(const std::string& name, const std::string& message) const {
  tree.file("state/fail/" + name, message);
}

void InstallerTest::write_state(const std::string& file, const std::string& json) const {
  tree.file("state/" + file, json);
}

std::optional<std::string> InstallerTest::read_state(const std::string& file) const {
  return platform::read_file(tree.path("state/" + file));
}

}  // namespace warderlyn::testing
