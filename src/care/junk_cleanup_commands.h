#pragma once
// The agent's junk-file cleanup: its snapshot and a run; both bodies are the agent's own.

#include <span>

#include "command/command_entry.h"

namespace warderlyn::care {

std::span<const command::CommandEntry> junk_cleanup_commands();

}  // namespace warderlyn::care
