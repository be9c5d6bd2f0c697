#pragma once
// The network and threat protection commands, as one family of the command table.

#include <span>

#include "shell/command_entry.h"

namespace warderlyn::protection {

std::span<const shell::CommandEntry> protection_commands();

}  // namespace warderlyn::protection
