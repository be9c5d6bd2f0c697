#pragma once
// The setup wizard's choices handed from the installer to the installed program, taken once at
// its start or, while it runs, as soon as they are saved.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::installer {

std::span<const command::CommandEntry> setup_profile_commands();

}  // namespace warderlyn::installer
