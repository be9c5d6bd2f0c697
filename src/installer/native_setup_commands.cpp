/*
 * Exposes three setup actions as commands: querying the setup status, bootstrapping components and
 * opening a macOS settings target. The first two hand the application state straight to the
 * functions that do the work. The third looks up a short name in a fixed table and runs `open`
 * with the arguments stored there, so the caller's text selects an entry but never becomes an
 * argument.
 */
#include "installer/native_setup_commands.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "installer/install_paths.h"
#include "installer/installer_records.h"
#include "installer/setup_bootstrap.h"
#include "installer/setup_status.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {

namespace {

struct OpenTarget {
  std::string_view name;
  std::array<std::string_view, 2> arguments;  // for `open`; an empty second one is left out
};

// Names must be lower case, because the requested name is lowered before the comparison. Entries
// with "-a" open an application by name, the others a settings address.
constexpr OpenTarget kOpenTargets[] = {
    {"privacy_full_disk_access",
     {"x-apple.systempreferences:com.apple.settings.PrivacySecurity.extension?Privacy_AllFiles"}},
    {"login_items_extensions",
     {"x-apple.systempreferences:com.apple.LoginItems-Settings.extension"}},
    {"system_settings", {"-a", "System Settings"}},
    {"keychain_access", {"-a", "Keychain Access"}},
};

Async<Result<InstallerNativeSetupStatusResponse>> installer_query_native_setup_status(
    const AppState& state) {
  return query_native_setup_status(state);
}

Result<InstallerBootstrapResponse> installer_bootstrap_native_components(const AppState& state) {
  return bootstrap_native_components(state);
}

// Blanks and case are forgiven, so " Keychain_Access " finds keychain_access and runs `open -a
// "Keychain Access"`. Error texts quote the target as it was given.
Result<void> installer_open_target(const std::string& target) {
  const std::string wanted = ascii_lower(trim_blanks(target));
  for (const OpenTarget& known : kOpenTargets) {
    if (known.name != wanted) continue;
    std::vector<std::string> arguments;
    for (std::string_view argument : known.arguments) {
      // An empty string would otherwise reach `open` as an argument of its own.
      if (!argument.empty()) arguments.emplace_back(argument);
    }
    auto opened = run_tool("open", std::move(arguments));
    if (!opened) return std::move(opened).take_error();
    if (!opened->succeeded()) return fail("failed to open target: " + target);
    return success();
  }
  return fail("unsupported installer target: " + target);
}

}  // namespace

std::span<const command::CommandEntry> native_setup_commands() {
  // Static storage is required, since the returned span only points at this array.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_query_native_setup_status),
      WARDERLYN_COMMAND(installer_bootstrap_native_components),
      WARDERLYN_COMMAND(installer_open_target, "target"),
  };
  return commands;
}

}  // namespace warderlyn::installer
