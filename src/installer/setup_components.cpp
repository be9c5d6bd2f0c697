/*
 * Finds the bundle that setup should look at and reports the state of the components inside it. A
 * component is first located through its candidate paths; the path found then decides which macOS
 * tool is asked about it. Checks on a bundle that is not yet installed stop at its presence,
 * because registration comes later. All results are built by one helper, so paths and identifiers
 * are presented alike.
 */
#include "installer/setup_components.h"

#include <utility>

#include "installer/install_paths.h"
#include "installer/payload_sources.h"
#include "installer/staged_payload.h"
#include "installer/tool_runs.h"

namespace warderlyn::installer {

// Candidates are relative to the bundle and tried in order. The tunnel extension may come in two
// forms; if both are present, the .appex is used.
const std::array<SetupComponent, 4> kSetupComponents = {{
    {"Warderlyn Login Helper",
     "com.warderlyn.desktop.login-helper",
     {"Contents/Library/LoginItems/WarderlynLoginHelper.app"}},
    {"Warderlyn Tunnel Extension",
     "com.warderlyn.desktop.tunnel-extension",
     {"Contents/PlugIns/WarderlynTunnelExtension.appex",
      "Contents/Library/SystemExtensions/WarderlynTunnelExtension.systemextension"}},
    {"Warderlyn Filter Data Provider",
     "com.warderlyn.desktop.filter-data-provider",
     {"Contents/PlugIns/WarderlynFilterDataProvider.appex"}},
    {"Warderlyn Filter Control Provider",
     "com.warderlyn.desktop.filter-control-provider",
     {"Contents/PlugIns/WarderlynFilterControlProvider.appex"}},
}};

// The installed application wins over a staged payload, and that over a local one. Nothing is
// downloaded here, so a status query stays local. The flag is true only for the installed
// application, and callers use it to choose between checking and postponing.
Result<std::optional<SetupBundle>> resolve_setup_bundle_path(const AppState& state) {
  const std::string target = installer_target_app_path();
  if (path_exists(target)) return std::optional<SetupBundle>(SetupBundle{target, true});
  auto staged = usable_prepared_payload(state);
  // Failing to read the staged state ends the lookup instead of falling through to the local
  // payload, which might be a different bundle.
  if (!staged) return std::move(staged).take_error();
  if (*staged) return std::optional<SetupBundle>(SetupBundle{(*staged)->app_path, false});
  if (auto local = installer_local_payload()) {
    return std::optional<SetupBundle>(SetupBundle{local->app_path, false});
  }
  return std::optional<SetupBundle>();
}

std::optional<std::string> resolve_bundle_component_path(const std::string& bundle,
                                                         const SetupComponent& component) {
  for (std::string_view candidate : component.candidates) {
    // Unused slots are empty and would otherwise stand for no component path at all.
    if (candidate.empty()) continue;
    std::string path = join_path(bundle, candidate);
    if (path_exists(path)) return path;
  }
  return std::nullopt;
}

// Path and identifier are optional and stay unset in the check when not given, as the path does
// for a missing component.
InstallerSetupCheck build_setup_check(std::string_view status, bool configured, std::string detail,
                                      std::optional<std::string> path,
                                      std::optional<std::string_view> bundle_id) {
  InstallerSetupCheck check{
      .status = std::string(status), .configured = configured, .detail = std::move(detail)};
  if (path) check.path = display_path(*path);
  if (bundle_id) check.bundle_id = std::string(*bundle_id);
  return check;
}

// The result moves through fixed stages: missing, then pending before installation, then whatever
// macOS answers. "pending" occurs with two meanings, told apart by `configured`: true while
// waiting for installation, false when the tool's answer could not be obtained.
InstallerSetupCheck detect_extension_status(const std::string& bundle,
                                            const SetupComponent& component, bool installed) {
  const std::string name(component.name);
  auto found = resolve_bundle_component_path(bundle, component);
  if (!found) {
    return build_setup_check("missing", false, name + " is missing from Warderlyn.app.",
                             std::nullopt, component.bundle_id);
  }
  if (!installed) {
    return build_setup_check("pending", true,
                             name + " is staged and will request approval after installation.",
                             found, component.bundle_id);
  }
  const std::string id(component.bundle_id);
  auto extension = path_extension(*found);
  // System extensions and plug-ins are listed by different tools. A path ending in
  // .systemextension is looked up with systemextensionsctl, one ending in .appex with pluginkit;
  // both outputs are searched for the component's identifier.
  auto registered = extension && ascii_lower(*extension) == "systemextension"
                        ? command_output_contains("systemextensionsctl", {"list"}, id)
                        : command_output_contains("pluginkit", {"-m", "-A", "-D", "-i", id}, id);
  // An error means the question went unanswered, so it must not be reported as a missing approval.
  if (!registered) {
    return build_setup_check("pending", false,
                             name + " could not be confirmed yet (" + registered.error() + ").",
                             found, component.bundle_id);
  }
  if (*registered) {
    return build_setup_check("ready", true, name + " is registered with macOS.", found,
                             component.bundle_id);
  }
  return build_setup_check("action_required", false, name + " still needs macOS approval.", found,
                           component.bundle_id);
}

// Unlike the extensions, the helper is judged by its file alone: once installed, being in the
// bundle is enough for "ready", and no macOS tool is asked. The login entry has its own check.
InstallerSetupCheck detect_background_helper_status(const std::string& bundle, bool installed) {
  auto found = resolve_bundle_component_path(bundle, kLoginHelper);
  if (!found) {
    return build_setup_check("missing", false, "Background helper is missing from Warderlyn.app.",
                             std::nullopt, kLoginHelper.bundle_id);
  }
  if (installed) {
    return build_setup_check("ready", true, "Background helper is bundled in Warderlyn.app.", found,
                             kLoginHelper.bundle_id);
  }
  return build_setup_check("pending", true,
                           "Background helper is staged and will activate after installation.",
                           found, kLoginHelper.bundle_id);
}

}  // namespace warderlyn::installer
