#pragma once
// The helper and network-extension components inside the application bundle, the bundle whose
// components are inspected, and the checks that find each one and ask macOS about it.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "command/app_state.h"
#include "common/result.h"
#include "installer/installer_records.h"

namespace warderlyn::installer {

struct SetupComponent {
  std::string_view name;  // as it reads in sentences
  std::string_view bundle_id;
  // Relative to the bundle, tried in order; the first that exists wins.
  std::array<std::string_view, 2> candidates;
};

// Login helper, tunnel extension, filter data provider, filter control provider.
extern const std::array<SetupComponent, 4> kSetupComponents;
inline const SetupComponent& kLoginHelper = kSetupComponents[0];

// The bundle that is inspected: the installed application, else the staged payload (a stale one
// is dropped), else a local payload.
struct SetupBundle {
  std::string path;
  bool installed = false;  // the installed application at the install target
};
Result<std::optional<SetupBundle>> resolve_setup_bundle_path(const AppState& state);

// The first candidate joined to the bundle that exists (file or folder, links followed).
std::optional<std::string> resolve_bundle_component_path(const std::string& bundle,
                                                         const SetupComponent& component);

InstallerSetupCheck build_setup_check(std::string_view status, bool configured, std::string detail,
                                      std::optional<std::string> path = std::nullopt,
                                      std::optional<std::string_view> bundle_id = std::nullopt);

// One of the three network extensions: found in the bundle, and registered with macOS once
// installed (systemextensionsctl for a system extension, pluginkit otherwise).
InstallerSetupCheck detect_extension_status(const std::string& bundle,
                                            const SetupComponent& component, bool installed);

// The login helper: only whether the bundle carries it.
InstallerSetupCheck detect_background_helper_status(const std::string& bundle, bool installed);

}  // namespace warderlyn::installer
