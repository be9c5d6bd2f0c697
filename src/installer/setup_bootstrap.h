#pragma once
// The one macOS configuration the installer does by itself: the installed application's Login
// Items entry; and a report of which components the setup bundle carries.

#include "command/app_state.h"
#include "common/result.h"
#include "installer/installer_records.h"

namespace warderlyn::installer {

// Fails only when there is no setup bundle or the staged payload's state is unavailable; every
// Login Items or component problem is a warning.
Result<InstallerBootstrapResponse> bootstrap_native_components(const AppState& state);

}  // namespace warderlyn::installer
