#pragma once
// The private browser: its control plane, policy, installations, sessions and events.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::identity {

std::span<const command::CommandEntry> secure_browser_commands();

}  // namespace warderlyn::identity
