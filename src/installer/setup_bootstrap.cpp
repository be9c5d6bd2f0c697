/*
 * Registers the installed application at login and checks that the setup bundle contains its
 * components, collecting the outcome in one response. Registration is attempted only for an
 * installed bundle; a staged one gets a note that it comes later. The component check runs in both
 * cases. Findings go into the action and warning lists first, because the closing detail text is
 * derived from the warnings.
 */
#include "installer/setup_bootstrap.h"

#include <string>

#include "installer/install_paths.h"
#include "installer/login_items.h"
#include "installer/setup_components.h"

namespace warderlyn::installer {
namespace {

constexpr std::string_view kRegistered = "Registered Warderlyn in Login Items.";

std::string registration_failed(const std::string& error) {
  return "Login Items registration failed: " + error;
}

// `present` has three states: query failed, not listed, listed. Only "not listed" leads to a
// registration, so an existing entry is not added twice.
void register_installed_app(const std::string& target, InstallerBootstrapResponse& response) {
  auto present = login_item_exists(target);
  if (present && !*present) {
    auto registration = register_login_item(target);
    if (!registration) {
      response.warnings.push_back(registration_failed(registration.error()));
    } else if (*registration == Registration::NotConfirmed) {
      response.warnings.push_back("Installer could not verify Login Items registration.");
    } else {
      // Lets the block at the end treat a newly added entry like one already there. After a failed
      // or unconfirmed registration it stays false, and the response is not marked as registered.
      present = true;
    }
  } else if (!present) {
    response.warnings.push_back(registration_failed(present.error()));
  }
  if (present && *present) {
    response.applied_actions.emplace_back(kRegistered);
    response.login_item_registered = true;
  }
}

}  // namespace

Result<InstallerBootstrapResponse> bootstrap_native_components(const AppState& state) {
  const std::string target = installer_target_app_path();
  auto bundle = resolve_setup_bundle_path(state);
  if (!bundle) return std::move(bundle).take_error();
  // Distinct from the error above: the lookup worked but found no installed, staged or local
  // bundle.
  if (!*bundle) return fail("No prepared Warderlyn app bundle is available for setup.");

  InstallerBootstrapResponse response;
  if ((*bundle)->installed) {
    register_installed_app(target, response);
  } else {
    response.applied_actions.emplace_back(
        "Prepared app bundle verified. Login Items registration will run after installation "
        "completes.");
  }
  for (const SetupComponent& component : kSetupComponents) {
    const std::string name(component.name);
    if (resolve_bundle_component_path((*bundle)->path, component)) {
      response.applied_actions.push_back("Found bundled component: " + name + ".");
    } else {
      response.warnings.push_back("Missing bundled component: " + name + ".");
    }
  }

  // Warnings take precedence over both success texts and are appended one after another, for
  // example "Automatic macOS configuration completed with warnings: Missing bundled component:
  // Warderlyn Login Helper."
  if (!response.warnings.empty()) {
    response.detail = "Automatic macOS configuration completed with warnings:";
    for (const std::string& warning : response.warnings) response.detail += " " + warning;
  } else if ((*bundle)->installed) {
    response.detail =
        "Automatic macOS configuration completed. Only approvals still blocked by macOS need "
        "manual review.";
  } else {
    response.detail =
        "Prepared macOS components were verified. The installer will re-check approvals after "
        "Warderlyn is installed.";
  }
  return response;
}

}  // namespace warderlyn::installer
