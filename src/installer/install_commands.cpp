/*
 * Implements the commands that apply a payload, launch the installed application and uninstall it.
 * Applying prefers a staged payload, then one resolved from a source, and settles for an existing
 * installation when neither turns up. Applying and uninstalling both call quit_running_app_bundle
 * before they touch an existing bundle, and all three commands work on the path that
 * installer_target_app_path returns. Nothing is remembered here between calls; a staged payload is
 * reached through AppState.
 */
#include "installer/install_commands.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "command/app_state.h"
#include "common/result.h"
#include "installer/app_bundle.h"
#include "installer/bundle_files.h"
#include "installer/install_paths.h"
#include "installer/installer_records.h"
#include "installer/payload_sources.h"
#include "installer/running_app.h"
#include "installer/staged_payload.h"
#include "platform/desktop_entry.h"
#include "platform/environment.h"
#include "platform/files.h"
#include "platform/home_folder.h"

namespace warderlyn::installer {

namespace {

// The user data under the home folder that an uninstall removes, in this order.
constexpr std::array<std::string_view, 7> kUserDataPaths = {
    "Library/Application Support/Warderlyn",
    "Library/Application Support/com.warderlyn.desktop",
    "Library/Caches/com.warderlyn.desktop",
    "Library/Logs/Warderlyn",
    "Library/Preferences/com.warderlyn.desktop.plist",
    "Library/Saved Application State/com.warderlyn.desktop.savedState",
    "Library/LaunchAgents/com.warderlyn.desktop.plist",
};

// A payload resolved for one apply, cleaned up however the apply ends.
class ResolvedPayload {
 public:
  // Takes over the payload, and with it the duty to clean it up; an empty optional makes the
  // destructor do nothing.
  explicit ResolvedPayload(std::optional<PreparedInstallerPayload> payload)
      : payload_(std::move(payload)) {}
  ~ResolvedPayload() {
    if (payload_) cleanup_prepared_payload(*payload_);
  }
  // A copy would run the cleanup a second time for the same payload.
  ResolvedPayload(const ResolvedPayload&) = delete;
  ResolvedPayload& operator=(const ResolvedPayload&) = delete;

 private:
  std::optional<PreparedInstallerPayload> payload_;
};

Result<InstallerApplyResponse> installer_apply_and_launch(const AppState& state,
                                                          const InstallerApplyRequest& request) {
  // The mode is settled first, so an unsupported one fails before a payload is looked for or the
  // target is changed.
  auto mode = normalise_mode(request.mode);
  if (!mode) return std::move(mode).take_error();
  const bool launch = request.launch.value_or(true);
  const std::string target = installer_target_app_path();
  // Both facts are taken before the copy, since afterwards the target shows the new bundle. They
  // later decide between "updated" and "installed", and whether an update is needed at all.
  const bool existed = path_exists(target);
  const std::optional<std::string> installed_version =
      existed ? read_bundle_version(target) : std::nullopt;

  // An error here ends the apply, whereas an empty result only means that a source has to be
  // resolved below.
  auto staged = usable_prepared_payload(state);
  if (!staged) return std::move(staged).take_error();
  std::optional<PreparedInstallerPayload> payload = std::move(*staged);
  // Noted now because payload may also be filled from a source below, after which it no longer
  // tells where it came from.
  const bool from_stage = payload.has_value();
  // Declared outside the branch that fills it, so the cleanup waits until the function returns,
  // after the copy and the launch. A staged payload is not put in here; it is cleared explicitly
  // at the end.
  std::optional<ResolvedPayload> resolved_cleanup;

  InstallerApplyResponse response{
      .mode = *mode, .launched = launch, .target_app_path = display_path(target)};
  if (!payload) {
    auto resolved = resolve_source_payload();
    if (resolved && *resolved) {
      // Copied before the original is moved into the guard, because the steps below still read the
      // path and the source label.
      payload = **resolved;
      resolved_cleanup.emplace(std::move(*resolved));
    } else if (!path_exists(target)) {
      // A resolve that worked but found nothing and one that failed get different messages. Either
      // is an error only when no application is in place; otherwise the existing one is used and
      // the reason goes into the detail.
      if (resolved) return fail(std::string(kNothingToInstall));
      return fail("No local payload found, and remote download failed: " + resolved.error());
    } else {
      response.action = "launched_existing";
      response.detail = resolved ? "No bundled payload detected. Existing app is available."
                                 : "Remote payload download failed (" + resolved.error() +
                                       "). Existing app is available.";
    }
  }

  if (payload) {
    // copy_app_bundle checks the bundle again, but by then the running application has been told
    // to quit. Checking here keeps a malformed payload from closing it.
    if (auto valid = is_valid_app_bundle(payload->app_path); !valid) {
      return std::move(valid).take_error();
    }
    const std::optional<std::string> payload_version = read_bundle_version(payload->app_path);
    // Only "update" can skip the copy, and only when both versions are known and are the same
    // text. "1.2" and "1.2.0" count as different, and no order is compared, so an older payload
    // also replaces a newer installation.
    if (*mode == "update" && installed_version && payload_version &&
        *installed_version == *payload_version) {
      response.action = "launched_existing";
      response.detail = "Existing app is already at version " + *installed_version + ".";
    } else {
      if (path_exists(target)) quit_running_app_bundle(target);
      if (auto copied = copy_app_bundle(payload->app_path, target); !copied) {
        return std::move(copied).take_error();
      }
      if (existed) {
        response.action = "updated";
        response.updated = true;
        response.detail = "Updated existing installation using " + payload->source_label + ".";
      } else {
        response.action = "installed";
        response.installed = true;
        response.detail = "Installed Warderlyn to " + display_path(target) + " using " +
                          payload->source_label + ".";
      }
    }
  }

  if (launch) {
    // False only for an "install" that really copied a bundle; falling back to the existing
    // application gives true in either mode.
    const bool check_for_updates = *mode == "update" || response.action == "launched_existing";
    if (auto opened = open_target_app_bundle(target, check_for_updates); !opened) {
      return std::move(opened).take_error();
    }
  }
  // Reached only when the steps above have succeeded, so after a failed copy or launch this
  // function has not cleared the stage. from_stage guarantees that payload holds a value here.
  if (from_stage) {
    if (auto cleared = clear_prepared_payload_if_still(state, *payload); !cleared) {
      return std::move(cleared).take_error();
    }
  }
  return response;
}

Result<void> installer_launch_target_app(std::optional<bool> check_for_updates) {
  const std::string target = installer_target_app_path();
  if (!path_exists(target)) return fail("Warderlyn.app is not installed in /Applications");
  return open_target_app_bundle(target, check_for_updates.value_or(false));
}

// How many of the user data paths were removed; 0 without a usable HOME.
int remove_user_data() {
  auto home = platform::environment_text("HOME");
  // A relative HOME would make the paths below depend on the working directory, so only an
  // absolute one is accepted.
  if (!home || !home->starts_with('/')) return 0;
  int removed = 0;
  for (std::string_view relative : kUserDataPaths) {
    const std::string path = join_path(*home, relative);
    if (!path_exists(path)) continue;
    // No password is asked for here. A path that cannot be removed is just not counted, and the
    // loop goes on with the next.
    auto outcome = remove_app_path(path, Escalation::Never);
    if (outcome && *outcome) ++removed;
  }
  // The launch agent's counterpart that the desktop session reads, or it would still start the
  // removed program at login.
  const std::string autostart = platform::desktop_entry::autostart_path(
      platform::user_config_folder(*home), "com.warderlyn.desktop");
  // The link itself is looked for, so an entry whose destination no longer exists is found as
  // well.
  if (entry_exists(autostart) && platform::remove_file(autostart)) ++removed;
  return removed;
}

Result<InstallerUninstallResponse> installer_uninstall_app() {
  const std::string target = installer_target_app_path();
  InstallerUninstallResponse response{.target_app_path = display_path(target)};
  // Without an installed application the user data is left alone too, and the answer is a success
  // with removed still false.
  if (!path_exists(target)) {
    response.detail = "Warderlyn is not installed.";
    return response;
  }
  quit_running_app_bundle(target);
  if (entry_exists(target)) {
    auto removed = remove_app_path(target);
    if (!removed) return std::move(removed).take_error();
    // The program goes before the user data, so a bundle that cannot be removed leaves that data
    // untouched.
    if (!*removed || entry_exists(target)) return fail("failed to remove " + display_path(target));
  }
  const int cleaned = remove_user_data();
  // The target is looked at once more after the cleanup; if something is there again, the answer
  // says so instead of failing.
  if (entry_exists(target)) {
    response.detail = "Warderlyn could not be fully removed.";
    return response;
  }
  response.removed = true;
  response.detail = std::string("Warderlyn was removed from Applications.") +
                    (cleaned > 0 ? " Additional user data and launch artifacts were also cleaned."
                                 : " No additional user data paths were found.");
  return response;
}

}  // namespace

std::span<const command::CommandEntry> install_commands() {
  // Static storage keeps the returned span valid after the function has returned.
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_apply_and_launch, "request"),
      WARDERLYN_COMMAND(installer_launch_target_app, "checkForUpdates"),
      WARDERLYN_COMMAND(installer_uninstall_app),
  };
  return commands;
}

}  // namespace warderlyn::installer
