/*
 * Reports what is installed or available, and stages a payload for the later setup steps.
 * Detection only reads paths, versions and configuration. Preparation validates the mode, resolves
 * a source (which may download) and then replaces the payload held in the application state. With
 * no source, an existing installation is enough to go on, and the staged slot is emptied instead.
 */
#include "installer/payload_commands.h"

#include <string>

#include "command/app_state.h"
#include "common/result.h"
#include "framework/app.h"
#include "installer/app_bundle.h"
#include "installer/install_paths.h"
#include "installer/installer_records.h"
#include "installer/payload_sources.h"
#include "installer/staged_payload.h"

namespace warderlyn::installer {

namespace {

// Never fails and never downloads.
Result<InstallerDetectResponse> installer_detect_status(framework::AppHandle& app) {
  const std::string target = installer_target_app_path();
  InstallerDetectResponse response;
  response.target_app_name = std::string(kTargetAppName);
  response.target_app_path = display_path(target);
  response.installed = path_exists(target);
  // The version stays unset when nothing is installed, so `installed` must be read first.
  if (response.installed) response.installed_version = read_bundle_version(target);
  response.installer_version = std::string(app.build_context().version);
  if (auto bundled = installer_sibling_payload_path(); bundled && path_exists(*bundled)) {
    response.bundled_app_available = true;
    response.bundled_app_path = display_path(*bundled);
    response.bundled_version = read_bundle_version(*bundled);
  }
  // Tells only that a usable address is configured; the address is not contacted.
  response.remote_payload_configured = installer_remote_payload_url().has_value();
  return response;
}

Result<InstallerPrepareResponse> installer_prepare_payload(const AppState& state,
                                                           const InstallerApplyRequest& request) {
  // Checked before the source is resolved, so an unacceptable mode is refused without starting a
  // download.
  auto mode = normalise_mode(request.mode);
  if (!mode) return std::move(mode).take_error();
  const std::string target = installer_target_app_path();
  auto resolved = resolve_source_payload();
  if (!resolved) return std::move(resolved).take_error();

  InstallerPrepareResponse response{.mode = *mode, .target_app_path = display_path(target)};
  // An empty optional is not an error: it means there is neither a local bundle nor a remote
  // address. Only a missing installation as well makes the request fail.
  if (!*resolved) {
    if (!path_exists(target)) return fail(std::string(kNothingToInstall));
    // Drops a payload staged by an earlier call, which would otherwise still be there for setup to
    // use although this response says nothing was staged.
    if (auto cleared = replace_prepared_payload(state, std::nullopt); !cleared) {
      return std::move(cleared).take_error();
    }
    response.prepared_payload_path = display_path(target);
    response.detail =
        "No new payload was staged. The existing Warderlyn installation will remain in place "
        "until setup completes.";
    return response;
  }

  // Refers into `resolved`, so the response must be filled in before the payload is moved into the
  // state below.
  const PreparedInstallerPayload& payload = **resolved;
  response.prepared_payload_path = display_path(payload.app_path);
  // An "update" request with no installed application gets the copy wording, because there is
  // nothing to update.
  if (*mode == "update" && path_exists(target)) {
    response.detail = "Prepared update payload from " + payload.source_label +
                      ". Warderlyn will be updated after setup completes.";
  } else {
    response.detail = "Prepared installer payload from " + payload.source_label +
                      ". Warderlyn will be copied into Applications after setup completes.";
  }
  if (auto staged = replace_prepared_payload(state, std::move(*resolved)); !staged) {
    return std::move(staged).take_error();
  }
  return response;
}

}  // namespace

std::span<const command::CommandEntry> payload_commands() {
  static constexpr command::CommandEntry commands[] = {
      WARDERLYN_COMMAND(installer_detect_status),
      WARDERLYN_COMMAND(installer_prepare_payload, "request"),
  };
  return commands;
}

}  // namespace warderlyn::installer
