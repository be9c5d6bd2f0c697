/*
 * Runs osascript to look up and add a Login Items entry, and turns the answers into setup checks.
 * The bundle's display name ties the steps together: the query searches its output for it, and the
 * registration script is built from it. Registration ends by running the same query again, so its
 * result rests on what is listed rather than on the script's exit status.
 */
#include "installer/login_items.h"

#include "common/utf8.h"
#include "installer/app_bundle.h"
#include "installer/applescript.h"
#include "installer/install_paths.h"
#include "installer/setup_components.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {

Result<bool> login_item_exists(const std::string& app_path) {
  const std::string name = bundle_display_name(app_path);
  auto asked = run_tool("osascript", {"-e", login_item_query_statement(name)});
  if (!asked) return std::move(asked).take_error();
  const std::string out(trim_blanks(to_valid_utf8(asked->standard_output)));
  const std::string err(trim_blanks(to_valid_utf8(asked->standard_error)));
  // A failed run that printed an error message passes this test, and the answer then depends on
  // standard output alone.
  if (!asked->succeeded() && err.empty()) return fail("unable to query login items");
  return out.find(name) != std::string::npos;
}

InstallerSetupCheck detect_login_item_status(const std::string& app_path, bool installed) {
  if (!installed) {
    // Counts as configured so that a wizard running before installation is not held up; the path
    // shown is the future install location, not app_path.
    return build_setup_check("pending", true, "Login Items registration runs after installation.",
                             installer_target_app_path());
  }
  auto present = login_item_exists(app_path);
  if (!present) {
    return build_setup_check(
        "error", false, "Unable to confirm Login Items registration: " + present.error(), app_path);
  }
  if (*present) {
    return build_setup_check(
        "ready", true, "Login item is registered with macOS for automatic startup.", app_path);
  }
  return build_setup_check("action_required", false, "Login item still needs registration.",
                           app_path);
}

Result<Registration> register_login_item(const std::string& app_path) {
  auto made =
      run_tool("osascript", {"-e", login_item_registration_script(bundle_display_name(app_path),
                                                                  display_path(app_path))});
  if (!made) return std::move(made).take_error();
  // The tool could be started here but exited with a failure, unlike the case above, which passes
  // on the run's own error.
  if (!made->succeeded()) return fail("failed to register login item");
  auto present = login_item_exists(app_path);
  if (!present) return std::move(present).take_error();
  return *present ? Registration::Registered : Registration::NotConfirmed;
}

}  // namespace warderlyn::installer
