#pragma once
// The setup wizard's choices handed from the installer to the installed program's next start.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> setup_profile_commands();

}  // namespace warderlyn::installer
