/*
 * Builds the host description afresh for each call; the status looks only at the agent and repairs
 * nothing.
 */
#include "shell/autostart_commands.h"

#include "shell/autostart.h"

namespace warderlyn::shell {

Result<bool> autostart_status() { return autostart::macos_enabled(autostart::this_host()); }

Result<bool> set_autostart(bool enabled) {
  return autostart::set_enabled(autostart::this_host(), enabled);
}

}  // namespace warderlyn::shell
