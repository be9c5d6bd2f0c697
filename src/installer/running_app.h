#pragma once
// Quitting a running copy of an installed bundle and starting the installed one.

#include <string>

#include "common/result.h"

namespace warderlyn::installer {

// Asks the application to quit, then ends the processes still running from the bundle's
// Contents/MacOS folder. Does not wait for them and never fails.
void quit_running_app_bundle(const std::string& bundle);

// Starts the bundle with `open` (with "--args --check-updates" when asked), unless
// WARDERLYN_INSTALLER_SKIP_OPEN is exactly "1".
Result<void> open_target_app_bundle(const std::string& bundle, bool check_for_updates);

}  // namespace warderlyn::installer
