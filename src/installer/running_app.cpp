/*
 * Stops a running copy of a bundle and launches the installed one, both through macOS command-line
 * tools. Quitting is best effort and ignores the tools' results, since having nothing to stop is
 * normal; launching reports its failures.
 */
#include "installer/running_app.h"

#include <vector>

#include "common/utf8.h"
#include "installer/applescript.h"
#include "installer/install_paths.h"
#include "installer/tool_runs.h"
#include "platform/environment.h"

namespace warderlyn::installer {

void quit_running_app_bundle(const std::string& bundle) {
  std::string name = file_name(bundle);
  // The name goes into an AppleScript statement as text, so a file name that is not valid UTF-8 is
  // replaced by the standard one.
  if (!is_valid_utf8(name)) name = std::string(kTargetAppName);
  while (name.ends_with(".app")) name.resize(name.size() - 4);
  (void)run_tool("osascript", {"-e", quit_application_statement(name)});
  (void)run_tool("pkill",
                 {"-f", command_line_prefix_pattern(join_path(bundle, "Contents/MacOS") + "/")});
}

Result<void> open_target_app_bundle(const std::string& bundle, bool check_for_updates) {
  if (platform::environment_text("WARDERLYN_INSTALLER_SKIP_OPEN") == "1") return success();
  std::vector<std::string> arguments = {bundle};
  // `open` hands everything after --args to the application, so these must follow the bundle path.
  if (check_for_updates) arguments.insert(arguments.end(), {"--args", "--check-updates"});
  auto opened = run_tool("open", std::move(arguments));
  if (!opened) return std::move(opened).take_error();
  if (!opened->succeeded()) return fail("failed to launch target app");
  return success();
}

}  // namespace warderlyn::installer
