/*
 * Declares the plain value records that installer commands take and return, each with its own JSON
 * description in json_shape. That static function pairs every key with a pointer to the member
 * holding its value, and marks it as defaulted in the request and as required or optional in the
 * results. Records nest: the setup status is made up largely of InstallerSetupCheck values, which
 * bring their own shape. A member and its shape entry have to be changed together.
 */
#pragma once
// The installer's request and result records. Each result is written with every key in the
// declared order, an absent optional value as null.

#include <optional>
#include <string>
#include <vector>

#include "json/codec.h"
#include "json/record.h"

namespace warderlyn::installer {

// The `request` of preparing and applying. Both fields may be missing, also from the short
// array form [mode, launch].
struct InstallerApplyRequest {
  // Held as it was sent; normalise_mode later trims and lower-cases it, so " Update " is accepted
  // as "update".
  std::optional<std::string> mode;
  // Absent counts as true when applying, so only an explicit false keeps
  // installer_apply_and_launch from opening the application.
  std::optional<bool> launch;

  static constexpr auto json_shape() {
    using R = InstallerApplyRequest;
    // The entries follow the order of the short array form, mode before launch, and a change of
    // order here would no longer match it.
    return json::record("InstallerApplyRequest", json::defaulted("mode", &R::mode),
                        json::defaulted("launch", &R::launch));
  }
};

struct InstallerDetectResponse {
  std::string target_app_name;
  std::string target_app_path;
  bool installed = false;
  // Kept apart from installed, because a bundle can be in place while read_bundle_version finds no
  // version text in it.
  std::optional<std::string> installed_version;
  std::string installer_version;
  bool bundled_app_available = false;
  std::optional<std::string> bundled_app_path;
  std::optional<std::string> bundled_version;
  bool remote_payload_configured = false;

  static constexpr auto json_shape() {
    using R = InstallerDetectResponse;
    // The quoted keys are what the reader of the JSON sees. Renaming a member leaves the output
    // alone as long as its key stays, while changing a key changes the format.
    return json::record("InstallerDetectResponse",
                        json::required("target_app_name", &R::target_app_name),
                        json::required("target_app_path", &R::target_app_path),
                        json::required("installed", &R::installed),
                        json::optional("installed_version", &R::installed_version),
                        json::required("installer_version", &R::installer_version),
                        json::required("bundled_app_available", &R::bundled_app_available),
                        json::optional("bundled_app_path", &R::bundled_app_path),
                        json::optional("bundled_version", &R::bundled_version),
                        json::required("remote_payload_configured", &R::remote_payload_configured));
  }
};

struct InstallerPrepareResponse {
  std::string mode;
  // Starts as true, unlike the other flags in these records, so code building this answer has to
  // change it only for the opposite case.
  bool prepared = true;
  std::string prepared_payload_path;
  std::string target_app_path;
  std::string detail;

  static constexpr auto json_shape() {
    using R = InstallerPrepareResponse;
    return json::record("InstallerPrepareResponse", json::required("mode", &R::mode),
                        json::required("prepared", &R::prepared),
                        json::required("prepared_payload_path", &R::prepared_payload_path),
                        json::required("target_app_path", &R::target_app_path),
                        json::required("detail", &R::detail));
  }
};

struct InstallerApplyResponse {
  std::string mode;
  // installer_apply_and_launch writes "installed", "updated" or "launched_existing". The last one
  // means that nothing was copied; it also appears when the request turned launching off.
  std::string action;
  // After an apply at most one of installed and updated is true: the first for a new installation,
  // the second for a replaced one. Both stay false when the existing application was kept.
  bool installed = false;
  bool updated = false;
  // Taken from the request before anything is opened. A launch that fails returns an error instead
  // of this record, so true in a returned record means that the open call reported success.
  bool launched = false;
  // Has been through display_path, so invalid UTF-8 is already replaced and the text may differ
  // from the real path. File access should use installer_target_app_path instead.
  std::string target_app_path;
  std::string detail;

  static constexpr auto json_shape() {
    using R = InstallerApplyResponse;
    return json::record(
        "InstallerApplyResponse", json::required("mode", &R::mode),
        json::required("action", &R::action), json::required("installed", &R::installed),
        json::required("updated", &R::updated), json::required("launched", &R::launched),
        json::required("target_app_path", &R::target_app_path),
        json::required("detail", &R::detail));
  }
};

struct InstallerUninstallResponse {
  // False in a successful answer has two causes in installer_uninstall_app: nothing was installed,
  // or something was at the target again after the cleanup. Only detail tells them apart.
  bool removed = false;
  std::string target_app_path;
  std::string detail;

  static constexpr auto json_shape() {
    using R = InstallerUninstallResponse;
    return json::record("InstallerUninstallResponse", json::required("removed", &R::removed),
                        json::required("target_app_path", &R::target_app_path),
                        json::required("detail", &R::detail));
  }
};

// One answer about the machine: what is in place, staged, missing or waiting for the user.
struct InstallerSetupCheck {
  // A plain string, so the compiler does not catch a misspelt status.
  std::string status;  // "ready", "pending", "action_required", "missing" or "error"
  bool configured = false;
  std::string detail;
  std::optional<std::string> path;
  std::optional<std::string> bundle_id;

  static constexpr auto json_shape() {
    using R = InstallerSetupCheck;
    return json::record("InstallerSetupCheck", json::required("status", &R::status),
                        json::required("configured", &R::configured),
                        json::required("detail", &R::detail), json::optional("path", &R::path),
                        json::optional("bundle_id", &R::bundle_id));
  }
};

// Gathers one check for each subject, together with the target's state and the next step. A check
// that nobody fills keeps an empty status, which is none of the listed values, so code building
// this record has to set each of them.
struct InstallerNativeSetupStatusResponse {
  std::string generated_at;
  std::string target_app_path;
  bool target_app_installed = false;
  // The only member of this record that may itself be absent; optional values inside the checks
  // are handled by their own shape.
  std::optional<std::string> setup_bundle_path;
  InstallerSetupCheck payload_ready;
  InstallerSetupCheck local_agent;
  InstallerSetupCheck gateway;
  InstallerSetupCheck backend_account;
  InstallerSetupCheck onboarding_sync;
  InstallerSetupCheck background_helper;
  InstallerSetupCheck login_item;
  InstallerSetupCheck tunnel_extension;
  InstallerSetupCheck filter_data_provider;
  InstallerSetupCheck filter_control_provider;
  InstallerSetupCheck full_disk_access;
  InstallerSetupCheck certificate_trust;
  std::string next_required_action;
  std::vector<std::string> warnings;

  static constexpr auto json_shape() {
    using R = InstallerNativeSetupStatusResponse;
    // A new check needs a member above and an entry here. With the member alone the code still
    // compiles, but this shape does not mention the value.
    return json::record(
        "InstallerNativeSetupStatusResponse", json::required("generated_at", &R::generated_at),
        json::required("target_app_path", &R::target_app_path),
        json::required("target_app_installed", &R::target_app_installed),
        json::optional("setup_bundle_path", &R::setup_bundle_path),
        json::required("payload_ready", &R::payload_ready),
        json::required("local_agent", &R::local_agent), json::required("gateway", &R::gateway),
        json::required("backend_account", &R::backend_account),
        json::required("onboarding_sync", &R::onboarding_sync),
        json::required("background_helper", &R::background_helper),
        json::required("login_item", &R::login_item),
        json::required("tunnel_extension", &R::tunnel_extension),
        json::required("filter_data_provider", &R::filter_data_provider),
        json::required("filter_control_provider", &R::filter_control_provider),
        json::required("full_disk_access", &R::full_disk_access),
        json::required("certificate_trust", &R::certificate_trust),
        json::required("next_required_action", &R::next_required_action),
        json::required("warnings", &R::warnings));
  }
};

struct InstallerBootstrapResponse {
  std::string detail;
  bool login_item_registered = false;
  // Both lists are required values, so a run with nothing to report leaves them empty rather than
  // absent.
  std::vector<std::string> applied_actions;
  std::vector<std::string> warnings;

  static constexpr auto json_shape() {
    using R = InstallerBootstrapResponse;
    return json::record("InstallerBootstrapResponse", json::required("detail", &R::detail),
                        json::required("login_item_registered", &R::login_item_registered),
                        json::required("applied_actions", &R::applied_actions),
                        json::required("warnings", &R::warnings));
  }
};

}  // namespace warderlyn::installer
