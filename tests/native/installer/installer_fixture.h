#pragma once
// An installer test's world: a temporary home with its Applications folder as the install
// target, the real tool stand-ins with a state folder of their own, no payload source unless the
// test names one, and commands called through the dispatcher as the page calls them. Every
// variable it sets is put back afterwards.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "command/app_state.h"
#include "json/json.h"
#include "support/agent_state.h"
#include "support/temp_tree.h"

namespace warderlyn::testing {

// Sets (or, with none, removes) an environment variable while it lives.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, std::optional<std::string> value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  std::string name_;
  std::optional<std::string> previous_;
};

// Makes a file impossible to remove, for root too, or removable again; false where the file
// system or the user's rights do not allow it.
bool make_immutable(const std::string& file, bool immutable);

struct BundleOptions {
  std::optional<std::string> version = "1.0.0";
  bool components = true;  // the helper and the three app extensions
  std::string marker;      // a file written inside, to tell copies apart
};

class InstallerTest : public ::testing::Test {
 protected:
  InstallerTest();

  // A bundle at `relative` below the test's folder (or at an absolute path) whose program, once
  // started, writes its arguments to "<state>/started-<name of the bundle's folder's parent>";
  // answers its path.
  std::string make_bundle(const std::string& relative, BundleOptions options = {}) const;
  // The file a started bundle's program writes (its arguments, one line).
  std::optional<std::string> started_by(const std::string& bundle) const;

  void set(const std::string& name, std::optional<std::string> value);
  InvokeOutcome call(const std::string& command, const std::string& arguments = "{}");
  Json value_of(const std::string& command, const std::string& arguments = "{}");
  std::string error_of(const std::string& command, const std::string& arguments = "{}");

  // The stand-ins' calls, in order: the tool's name and its arguments.
  struct ToolCall {
    std::string tool;
    std::vector<std::string> arguments;
  };
  std::vector<ToolCall> tool_calls() const;
  std::vector<ToolCall> tool_calls(const std::string& tool) const;
  void clear_tool_calls() const;
  // While it exists, the call `name` ("osascript" or "osascript.shell", ...) fails with `message`.
  void fail_tool(const std::string& name, const std::string& message = "") const;
  void write_state(const std::string& file, const std::string& json) const;
  std::optional<std::string> read_state(const std::string& file) const;

  std::string path(const std::string& relative) const { return tree.path(relative); }
  std::string target() const { return tree.path("home/Applications/Warderlyn.app"); }

  TempTree tree;
  std::shared_ptr<AppState> state = make_app_state("http://127.0.0.1:9", "http://127.0.0.1:9");

 private:
  std::vector<std::unique_ptr<ScopedVariable>> variables_;
};

}  // namespace warderlyn::testing
