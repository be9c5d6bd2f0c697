#pragma once
// The native setup status: one record answering every question the setup wizard asks about the
// machine, with the warnings and the one next thing to do derived from its checks.

#include "command/app_state.h"
#include "common/async.h"
#include "common/result.h"
#include "installer/installer_records.h"

namespace warderlyn::installer {

// Runs off the main thread: file checks and tools on the worker pool, the four service probes
// one after another on the HTTP client (only once the application is installed). Fails only
// when the staged payload's state is unavailable.
Async<Result<InstallerNativeSetupStatusResponse>> query_native_setup_status(const AppState& state);

// The details of the unmet payload and bundle checks, in their fixed order.
std::vector<std::string> setup_warnings(const InstallerNativeSetupStatusResponse& status);
// The sentence of the first unmet requirement.
std::string next_required_action(const InstallerNativeSetupStatusResponse& status);

}  // namespace warderlyn::installer
