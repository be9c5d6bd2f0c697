#pragma once
// `autostart_status` and `set_autostart`: start at login as the settings view sees it.

#include "common/result.h"

namespace warderlyn::shell {

// Whether the launch agent exists.
Result<bool> autostart_status();

// Writes or removes the launch agent; answers whether it exists afterwards.
Result<bool> set_autostart(bool enabled);

}  // namespace warderlyn::shell
