/*
 * Builds the setup record in three stages that hand a Draft from one to the next: file checks,
 * then service probes, then component and permission checks. The first and last run on the worker
 * pool because they touch the disk and run tools, while the probes are chained on the HTTP client.
 * An error from the file checks passes through the other stages untouched; a failed probe is only
 * a finding in the record. The warnings and the next action are derived last, since they read the
 * finished checks.
 */
#include "installer/setup_status.h"

#include <string>
#include <string_view>
#include <utility>

#include "agent/account_summary.h"
#include "agent/agent_request.h"
#include "agent/reply.h"
#include "framework/worker_pool.h"
#include "installer/install_paths.h"
#include "installer/login_items.h"
#include "installer/payload_sources.h"
#include "installer/setup_components.h"
#include "installer/staged_payload.h"
#include "json/json.h"

namespace warderlyn::installer {
namespace {

using Status = InstallerNativeSetupStatusResponse;
using Check = InstallerSetupCheck;

// The record as far as the file checks go, and the bundle the component checks inspect.
struct Draft {
  Status status;
  // Empty when no bundle was found; check_components then reports each bundled component as
  // missing instead of inspecting it.
  std::optional<SetupBundle> bundle;
};

// Takes the first source that applies: installed application, staged payload, local payload,
// remote address. Only the remote address leaves the check unconfigured, apart from having no
// source at all, because something must still be downloaded.
Result<Check> installer_payload_ready_check(const AppState& state, const std::string& target,
                                            bool installed) {
  if (installed) {
    return build_setup_check("ready", true, "Warderlyn is already installed in Applications.",
                             target);
  }
  // This call may clear a staging whose bundle has gone or is no longer valid, and then answers
  // none, so the search goes on to the local and remote sources.
  auto staged = usable_prepared_payload(state);
  // An error means that the slot could not be read or cleared, not that no payload exists, so it
  // ends the whole query rather than becoming a "missing" check.
  if (!staged) return std::move(staged).take_error();
  if (*staged) {
    return build_setup_check(
        "ready", true,
        "Installer payload is staged. Warderlyn will be copied into Applications after setup "
        "completes.",
        (*staged)->app_path);
  }
  if (auto local = installer_local_payload()) {
    return build_setup_check("ready", true,
                             "Installer payload is available locally and ready to stage.",
                             local->app_path);
  }
  // Not configured, so the detail also shows up among the warnings and next_required_action asks
  // for staging first.
  if (installer_remote_payload_url()) {
    return build_setup_check("action_required", false,
                             "Installer payload has not been staged yet. Run the installer "
                             "download step before finishing setup.");
  }
  return build_setup_check("missing", false, "No installer payload source is available.");
}

Result<Draft> inspect_files(const AppState& state) {
  Draft draft;
  const std::string target = installer_target_app_path();
  // Decided once here. The service probes, the permission checks and the next action all branch on
  // this stored answer, so they agree even if the application is copied or removed during the
  // query.
  draft.status.target_app_installed = path_exists(target);
  auto payload = installer_payload_ready_check(state, target, draft.status.target_app_installed);
  if (!payload) return std::move(payload).take_error();
  draft.status.payload_ready = std::move(*payload);
  auto bundle = resolve_setup_bundle_path(state);
  if (!bundle) return std::move(bundle).take_error();
  draft.bundle = std::move(*bundle);
  if (draft.bundle) draft.status.setup_bundle_path = display_path(draft.bundle->path);
  return draft;
}

// One row of the probe table. The check and the base address are member pointers, so the table can
// be constant while the address is read from the live state when the request is built. On failure
// the label becomes the start of the detail; the other sentences are used whole.
struct Probe {
  Check Status::*key;
  const std::string AppState::*base_url;
  std::string_view path;
  std::string_view ready;
  std::string_view label;
  std::string_view before_installation;
  bool account = false;  // the reply must read as the agent's account summary
};

// The row order is the order of sending. Each body must decode, the health checks included: a 2xx
// answer from /healthz that is not JSON gives "error", not "ready".
constexpr Probe kProbes[] = {
    {&Status::local_agent, &AppState::agent_base_url, "/healthz", "Local agent is reachable.",
     "Local agent is not reachable",
     "Local agent verification begins after Warderlyn is installed into Applications."},
    {&Status::gateway, &AppState::gateway_base_url, "/healthz", "Gateway is reachable.",
     "Gateway is not reachable",
     "Gateway reachability will be verified after Warderlyn is installed."},
    {&Status::backend_account, &AppState::agent_base_url, "/v1/local-agent/account/summary",
     "Backend account sync is ready.", "Backend account sync is unavailable",
     "Backend account sync will be checked after installation completes.", true},
    {&Status::onboarding_sync, &AppState::agent_base_url, "/v1/local-agent/expertise",
     "Onboarding sync state is reachable.", "Onboarding sync state is unavailable",
     "Onboarding sync state will be verified after installation completes."},
};

// Judges from the outside in: no answer at all, then the HTTP status, then the body. For example,
// a 503 from the gateway gives "action_required" with "Gateway is not reachable: HTTP 503". Every
// outcome becomes a check, so one dead service does not stop the probes after it.
Check judge_reply(const Probe& probe, const framework::HttpOutcome& outcome) {
  const std::string label(probe.label);
  if (!outcome) return build_setup_check("action_required", false, label + ": " + outcome.error());
  if (!agent::is_success_status(outcome->status)) {
    return build_setup_check("action_required", false,
                             label + ": HTTP " + std::to_string(outcome->status));
  }
  // Only whether the body decodes matters here; the decoded value is dropped.
  const bool decoded = probe.account
                           ? agent::decode_success_body<agent::AccountSummary>(*outcome).ok()
                           : agent::decode_success_body<Json>(*outcome).ok();
  if (!decoded) return build_setup_check("error", false, label + ": invalid response payload");
  return build_setup_check("ready", true, std::string(probe.ready));
}

// Sends probe `index` and the ones after it, each once the one before has answered.
Async<Draft> probe_from(const AppState& state, Draft draft, std::size_t index) {
  // Past the last row: with four rows, indexes 0 to 3 send a request and index 4 hands the draft
  // back.
  if (index == std::size(kProbes)) return Async<Draft>::ready(std::move(draft));
  // The row has static storage, so the continuation below may keep a reference to it after this
  // call has returned.
  const Probe& probe = kProbes[index];
  framework::HttpRequest request;
  request.url = agent::endpoint_url(state.*probe.base_url, probe.path);
  // The draft moves into the continuation, so one step at a time owns it and no lock is needed.
  // The state is held by reference and must outlive the whole chain.
  return state.http_client.send(std::move(request))
      .then([&state, &probe, index,
             draft = std::move(draft)](framework::HttpOutcome outcome) mutable -> Async<Draft> {
        // Member access binds tighter than the member pointer, so this writes the field of
        // draft.status that probe.key selects.
        draft.status.*probe.key = judge_reply(probe, outcome);
        return probe_from(state, std::move(draft), index + 1);
      });
}

Async<Result<Draft>> check_services(const AppState& state, Result<Draft> draft) {
  if (!draft) return Async<Result<Draft>>::ready(std::move(draft));
  // Before installation nothing is sent: each service check becomes "pending" with its own
  // sentence and stays unconfigured.
  if (!draft->status.target_app_installed) {
    for (const Probe& probe : kProbes) {
      draft->status.*probe.key =
          build_setup_check("pending", false, std::string(probe.before_installation));
    }
    return Async<Result<Draft>>::ready(std::move(draft));
  }
  // Probing itself cannot fail, so the finished draft is only wrapped to match the type of the
  // early returns.
  return probe_from(state, std::move(*draft), 0).then([](Draft done) -> Result<Draft> {
    return done;
  });
}

// Must run after the file checks and the probes: it reads the bundle and the installed flag, and
// the summary at its end reads their checks.
void check_components(Draft& draft) {
  Status& status = draft.status;
  const std::string target = installer_target_app_path();
  if (draft.bundle) {
    const SetupBundle& bundle = *draft.bundle;
    status.background_helper = detect_background_helper_status(bundle.path, bundle.installed);
    status.login_item = detect_login_item_status(bundle.path, bundle.installed);
    status.tunnel_extension =
        detect_extension_status(bundle.path, kSetupComponents[1], bundle.installed);
    status.filter_data_provider =
        detect_extension_status(bundle.path, kSetupComponents[2], bundle.installed);
    status.filter_control_provider =
        detect_extension_status(bundle.path, kSetupComponents[3], bundle.installed);
  } else {
    // Gives the bundle identifier but no path, since there is no bundle to point into. The login
    // item is built separately because it carries the target path and no identifier.
    auto none = [](std::string_view what, std::string_view id) {
      return build_setup_check(
          "missing", false,
          "No prepared Warderlyn app bundle is available for " + std::string(what) + ".",
          std::nullopt, id);
    };
    status.background_helper = none("helper inspection", kSetupComponents[0].bundle_id);
    status.login_item = build_setup_check(
        "missing", false, "No prepared Warderlyn app bundle is available for Login Items setup.",
        target);
    status.tunnel_extension = none("tunnel extension inspection", kSetupComponents[1].bundle_id);
    status.filter_data_provider = none("filter inspection", kSetupComponents[2].bundle_id);
    status.filter_control_provider = none("filter inspection", kSetupComponents[3].bundle_id);
  }

  // macOS is not asked about these two permissions; the answers are fixed by whether the
  // application is installed. Once it is, both stay unconfigured, and Full Disk Access becomes the
  // last thing next_required_action can ask for.
  if (status.target_app_installed) {
    status.full_disk_access = build_setup_check(
        "action_required", false,
        "Full Disk Access is controlled by macOS. Enable it only if Warderlyn still appears as "
        "disabled.",
        target);
    status.certificate_trust = build_setup_check(
        "action_required", false,
        "Certificate trust is controlled by Keychain Access or System Settings. Review it only "
        "if approval is still required.",
        target);
  } else {
    // Configured although pending: before installation the user has nothing to do here. The
    // pending service checks differ, being left unconfigured.
    status.full_disk_access = build_setup_check(
        "pending", true,
        "Full Disk Access is reviewed after installation. Manual approval is only needed if "
        "System Settings still shows Warderlyn as disabled.",
        target);
    status.certificate_trust = build_setup_check(
        "pending", true,
        "Certificate trust is reviewed after installation. Manual confirmation is only needed if "
        "macOS still asks for it.",
        target);
  }

  // The warnings and the next action read the checks set above and in the earlier stages, so a new
  // check that feeds them must be filled before this point.
  status.warnings = setup_warnings(status);
  status.next_required_action = next_required_action(status);
  status.generated_at = installer_generated_at();
  status.target_app_path = display_path(target);
}

struct Requirement {
  Check Status::*key;
  std::string_view sentence;
};

// The list order is the priority, and one sentence is returned however many checks are unmet. With
// both the gateway and the login item unmet, an installed application gets "Restore gateway
// reachability."
std::string first_unmet(const Status& status, std::initializer_list<Requirement> requirements,
                        std::string_view otherwise) {
  for (const Requirement& requirement : requirements) {
    if (!(status.*requirement.key).configured) return std::string(requirement.sentence);
  }
  return std::string(otherwise);
}

}  // namespace

// Looks at the configured flag, not the status word, and copies the detail unchanged. With no
// bundle, both filter checks carry the same sentence, so it appears twice.
std::vector<std::string> setup_warnings(const Status& status) {
  std::vector<std::string> warnings;
  for (Check Status::*key :
       {&Status::payload_ready, &Status::background_helper, &Status::tunnel_extension,
        &Status::filter_data_provider, &Status::filter_control_provider}) {
    if (!(status.*key).configured) warnings.push_back((status.*key).detail);
  }
  return warnings;
}

// Goes from payload to bundled components to services and approvals, so the user is not sent to a
// step whose groundwork is missing.
std::string next_required_action(const Status& status) {
  if (!status.payload_ready.configured) {
    return "Stage the Warderlyn app payload before finishing setup.";
  }
  // Before installation the service checks are pending and unconfigured; they are left out here,
  // or the user would be told to bring an agent online that is not installed yet. The extension
  // checks mean "bundle it" in this branch and "approve it" in the one below.
  if (!status.target_app_installed) {
    return first_unmet(
        status,
        {{&Status::background_helper, "Bundle and sign the background helper."},
         {&Status::tunnel_extension,
          "Bundle the tunnel extension so it can activate after installation."},
         {&Status::filter_data_provider, "Bundle the filter data provider before finishing setup."},
         {&Status::filter_control_provider,
          "Bundle the filter control provider before finishing setup."}},
        "Finish setup to install Warderlyn into Applications.");
  }
  // Full Disk Access is never configured on an installed application, so this always ends on a
  // requirement; the sentence after it is never reached.
  return first_unmet(
      status,
      {{&Status::local_agent, "Bring the local agent online."},
       {&Status::gateway, "Restore gateway reachability."},
       {&Status::backend_account, "Restore backend account sync."},
       {&Status::onboarding_sync, "Restore onboarding sync."},
       {&Status::login_item, "Register the app in Login Items."},
       {&Status::tunnel_extension, "Approve the tunnel extension in System Settings."},
       {&Status::filter_data_provider, "Approve the filter data provider in System Settings."},
       {&Status::filter_control_provider,
        "Approve the filter control provider in System Settings."},
       {&Status::full_disk_access, "Review Full Disk Access in System Settings."}},
      "Review Full Disk Access in System Settings.");
}

// The state is captured by reference in all three stages, so it must live until the result
// settles.
Async<Result<Status>> query_native_setup_status(const AppState& state) {
  auto& pool = framework::shared_worker_pool();
  return pool.run([&state] { return inspect_files(state); })
      .then([&state](Result<Draft> draft) { return check_services(state, std::move(draft)); })
      .then([&pool](Result<Draft> draft) -> Async<Result<Status>> {
        // A failed draft settles here, without queuing the component checks.
        if (!draft) return Async<Result<Status>>::ready(std::move(draft).take_error());
        // Mutable so that the job can fill its own draft and then move the status out of it.
        return pool.run([draft = std::move(*draft)]() mutable -> Result<Status> {
          check_components(draft);
          return std::move(draft.status);
        });
      });
}

}  // namespace warderlyn::installer
