#pragma once
// The core agent and gateway commands, as one family of the command table.

#include <span>

#include "shell/command_entry.h"

namespace warderlyn::agent {

std::span<const shell::CommandEntry> core_agent_commands();

}  // namespace warderlyn::agent
