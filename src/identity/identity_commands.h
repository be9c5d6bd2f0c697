#pragma once
// The web, identity and data protection commands, as one family of the command table.

#include <span>

#include "shell/command_entry.h"

namespace warderlyn::identity {

std::span<const shell::CommandEntry> identity_commands();

}  // namespace warderlyn::identity
